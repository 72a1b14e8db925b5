/*
 * Drives the SystemInfo singleton through its review page, alerts, reachability, documents folder
 * and mail, with the outside world replaced by recorders. Addresses to be opened go to a function
 * that only stores them, and alert answers go to delegates that list them. Scripted answers come
 * from environment variables or from calls, and the calls win. Alert answers arrive through the
 * director's scheduler, so tests step frames by hand before they look at a delegate. The fixture
 * resets the singleton and clears the variables, since both would otherwise carry over into the
 * next test.
 */
#include "SystemInfo.h"

#include "nodes/GEDirector.h"
#include "nodes/GEScheduler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Shared with the plain function below, which has no access to the fixture; SetUp and the table
// loops empty it.
std::vector<std::string> s_openedUrls;
// Reports success, which is what lets openAppStoreReview answer that the page opened.
bool recordUrlOpen(const std::string& url) {
    s_openedUrls.push_back(url);
    return true;
}

// Keeps the answers in order, so a test sees a missing, repeated or misdirected one.
struct AlertRecorder : SystemInfoDelegate {
    std::vector<int> results;
    void onAlertResult(int result) override { results.push_back(result); }
};

class SystemInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        info = SystemInfo::getInstance();
        info->reset();
        // Installed after the reset and before a test can open anything, so addresses end up in
        // the list and not in a browser.
        info->setUrlOpener(recordUrlOpen);
        s_openedUrls.clear();
    }
    void TearDown() override {
        info->reset();
        unsetenv("VEXHOLD_APPSTORE_REVIEW_URL");
        unsetenv("VEXHOLD_ALERT_ANSWER");
        unsetenv("VEXHOLD_NETWORK_REACHABLE");
    }
    // The next two frames of the director's timers (a new timer starts its clock on its first frame).
    void stepFrame() {
        ge::GEDirector::sharedDirector()->getScheduler()->update(0.016f);
        ge::GEDirector::sharedDirector()->getScheduler()->update(0.016f);
    }

    SystemInfo* info = nullptr;
};

TEST_F(SystemInfoTest, ReviewPageOpensOnlyForDigitsWithAConfiguredPattern) {
    // A null pattern means the variable is unset; a null opened means that no address may be
    // opened.
    struct Case {
        const char* id;
        const char* pattern;
        const char* opened;
    };
    const Case cases[] = {
        {nullptr, "https://store.example/%s/review", nullptr},
        {"", "https://store.example/%s/review", nullptr},
        {"12ab", "https://store.example/%s/review", nullptr},
        {"12 3", "https://store.example/%s/review", nullptr},
        {"123", nullptr, nullptr},
        {"123", "https://store.example/review", nullptr},
        {"123", "https://store.example/%s/review", "https://store.example/123/review"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id ? c.id : "(null)") + " with " + (c.pattern ? c.pattern : "(none)"));
        s_openedUrls.clear();
        if (c.pattern)
            setenv("VEXHOLD_APPSTORE_REVIEW_URL", c.pattern, 1);
        else
            unsetenv("VEXHOLD_APPSTORE_REVIEW_URL");
        // Captured around the single call, so the log checked below belongs to this row alone.
        testing::internal::CaptureStdout();
        EXPECT_EQ(info->openAppStoreReview(c.id), c.opened != nullptr) << "told whether the page opened";
        const std::string log = testing::internal::GetCapturedStdout();
        if (c.opened) {
            EXPECT_EQ(s_openedUrls, std::vector<std::string>{c.opened});
        } else {
            EXPECT_TRUE(s_openedUrls.empty());
        }
        // Whatever the log says is filled in: no format's "%s" is left in it.
        EXPECT_EQ(log.find("%s"), std::string::npos) << log;
        // Picks the rows where the id is not empty but the pattern is missing or has no "%s". Only
        // two of the "123" rows fit: "12ab" and "12 3" come with a usable pattern, so their log
        // need not name the application.
        if (c.id != nullptr && *c.id != '\0' && c.opened == nullptr &&
            (c.pattern == nullptr || !std::strstr(c.pattern, "%s"))) {
            EXPECT_NE(log.find(std::string("application ") + c.id), std::string::npos) << log;
        }
    }
}

// Goes through the sources of an answer in rising order of precedence: cancel when nothing is
// scripted, then the environment variable, where "1" gives kSecondOther, then setAlertAnswer,
// which wins although the variable is still set.
TEST_F(SystemInfoTest, AlertIsAnsweredInALaterFrameByTheScriptDefaultCancel) {
    AlertRecorder delegate;
    info->showAlert("", "Rate us?", "Now", "Later", "No", &delegate);
    EXPECT_TRUE(delegate.results.empty()) << "the answer never comes inside showAlert";
    stepFrame();
    EXPECT_EQ(delegate.results, std::vector<int>{SystemInfo::kCancel});
    EXPECT_EQ(info->getPendingDelegate(), nullptr);

    setenv("VEXHOLD_ALERT_ANSWER", "1", 1);
    info->showAlert(nullptr, "again", nullptr, nullptr, nullptr, &delegate);
    stepFrame();
    info->setAlertAnswer(SystemInfo::kFirstOther);
    info->showAlert(nullptr, "third", nullptr, nullptr, nullptr, &delegate);
    stepFrame();
    // One more step than needed: the list must still hold three answers, so none is delivered
    // twice.
    stepFrame();
    EXPECT_EQ(delegate.results,
              (std::vector<int>{SystemInfo::kCancel, SystemInfo::kSecondOther, SystemInfo::kFirstOther}));
}

// One delegate is pending at a time. A new alert replaces it without telling the first, and
// cancelAlert clears it only when given that same delegate.
TEST_F(SystemInfoTest, ASecondAlertTakesTheFirstOnesAnswerAndACancelledDelegateHearsNothing) {
    AlertRecorder first;
    AlertRecorder second;
    info->showAlert(nullptr, "one", "a", nullptr, "c", &first);
    info->showAlert(nullptr, "two", "a", nullptr, "c", &second);
    // Answers at once, with no frame in between.
    info->answerAlert(SystemInfo::kFirstOther);
    EXPECT_TRUE(first.results.empty());
    EXPECT_EQ(second.results, std::vector<int>{SystemInfo::kFirstOther});

    info->showAlert(nullptr, "three", "a", nullptr, "c", &first);
    info->cancelAlert(&second);
    EXPECT_EQ(info->getPendingDelegate(), &first) << "only the pending delegate is forgotten";
    info->cancelAlert(&first);
    // Gives a timer left over from the alerts above the chance to fire; the cancelled delegate
    // must still hear nothing.
    stepFrame();
    EXPECT_TRUE(first.results.empty());
}

// A delegate may answer one alert with the next (a follow-up question): that alert is answered too,
// in a later frame, however the first answer came.
TEST_F(SystemInfoTest, AnAlertShownFromAnAnswerIsAnsweredInALaterFrame) {
    // Asks again only after its first answer. The result is stored before the size is tested, so
    // the second answer finds a size of 2 and the chain ends.
    struct FollowUp : SystemInfoDelegate {
        std::vector<int> results;
        void onAlertResult(int result) override {
            results.push_back(result);
            if (results.size() == 1)
                SystemInfo::getInstance()->showAlert(nullptr, "follow-up", "a", nullptr, "c", this);
        }
    };
    for (const bool byTimer : {true, false}) {
        SCOPED_TRACE(byTimer ? "first answered by the scripted answer" : "first answered at once");
        FollowUp delegate;
        info->showAlert(nullptr, "first", "a", nullptr, "c", &delegate);
        if (byTimer)
            stepFrame();
        else
            info->answerAlert(SystemInfo::kFirstOther);
        // Exactly one: the follow-up is shown inside the callback but is not answered there,
        // whichever way the first answer came.
        ASSERT_EQ(delegate.results.size(), 1u);
        EXPECT_EQ(info->getPendingDelegate(), &delegate) << "the follow-up waits for its answer";
        stepFrame();
        stepFrame();
        EXPECT_EQ(delegate.results.size(), 2u) << "the follow-up was answered";
        EXPECT_EQ(info->getPendingDelegate(), nullptr);
        // The delegate goes out of scope with this pass of the loop, so the singleton must not
        // keep its address.
        info->cancelAlert(&delegate);
    }
}

// A value of 0 or 1 set by call decides first. Setting -1 takes that script away, and the
// environment variable decides next.
TEST_F(SystemInfoTest, ReachabilityFollowsTheScriptBeforeTheInterfaces) {
    info->setReachability(0);
    EXPECT_FALSE(info->isNetworkReachable());
    info->setReachability(1);
    EXPECT_TRUE(info->isNetworkReachable());
    info->setReachability(-1);
    setenv("VEXHOLD_NETWORK_REACHABLE", "0", 1);
    EXPECT_FALSE(info->isNetworkReachable());
    setenv("VEXHOLD_NETWORK_REACHABLE", "1", 1);
    EXPECT_TRUE(info->isNetworkReachable());
}

// The path ends in a slash, so a file name can be appended directly. An empty or null address
// opens nothing, and an ordinary one reaches the opener unchanged.
TEST_F(SystemInfoTest, DocumentsFolderIsTheWritableFolder) {
    const std::string path = info->getDocumentsPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), '/');
    info->openURL("");
    info->openURL(nullptr);
    EXPECT_TRUE(s_openedUrls.empty());
    info->openURL("mailto:a@b.example");
    EXPECT_EQ(s_openedUrls, std::vector<std::string>{"mailto:a@b.example"});
}

// The mail falls back to a "mailto:" address; each address and value is escaped on its own, so what
// it holds never starts a field of its own.
TEST_F(SystemInfoTest, MailOpensAMailtoAddressWithEveryValueEscapedOnItsOwn) {
    using List = std::vector<std::string>;
    struct Case {
        const char* name;
        List to;
        List cc;
        List bcc;
        std::string subject;
        std::string body;
        const char* url;
    };
    // Empty fields are left out; the first one present follows "?" and later ones "&", in the
    // order cc, bcc, subject, body. Commas between addresses stay, but a comma inside the body
    // becomes %2C. Non-ASCII text is escaped byte by byte, so the bytes c3 a9 become %C3%A9. An
    // address keeps its "@" while "?" and "=" are escaped, so the last row yields a single odd
    // recipient and no bcc field.
    const Case cases[] = {
        {"to only", {"help@vexhold.example"}, {}, {}, "", "", "mailto:help@vexhold.example"},
        {"to and subject",
         {"help@vexhold.example"},
         {},
         {},
         "Hi there",
         "",
         "mailto:help@vexhold.example?subject=Hi%20there"},
        {"cc and bcc",
         {"a@x.example", "b@x.example"},
         {"c@x.example"},
         {"d@x.example", "e@x.example"},
         "S",
         "",
         "mailto:a@x.example,b@x.example?cc=c@x.example&bcc=d@x.example,e@x.example&subject=S"},
        {"body with markers and non-ASCII text",
         {"a@x.example"},
         {},
         {},
         "",
         "a&b=c?d e,f\xc3\xa9\xe6\xb0\xb4",
         "mailto:a@x.example?body=a%26b%3Dc%3Fd%20e%2Cf%C3%A9%E6%B0%B4"},
        {"no recipient", {}, {}, {}, "Only a subject", "", "mailto:?subject=Only%20a%20subject"},
        {"an address that tries a field",
         {"a@x.example?bcc=spy@x.example"},
         {},
         {},
         "",
         "",
         "mailto:a@x.example%3Fbcc%3Dspy@x.example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_openedUrls.clear();
        info->sendMail(c.to, c.cc, c.bcc, c.subject, c.body);
        // Compares the whole list, so each mail must open exactly one address.
        EXPECT_EQ(s_openedUrls, std::vector<std::string>{c.url});
    }
}

} // namespace
