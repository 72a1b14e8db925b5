// The local social networks: logins and posts answered in a later frame, posts landing in the outbox
// with their picture, the scripts that refuse or fail them, and logins kept across runs until they
// expire.
#include "SocialService.h"

#include "LaterFrame.h"
#include "SystemInfo.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The time the service sees. It outlives each test, so a test that moves it has to move it back.
std::time_t s_socialNow = 1000000;
// Has the signature of std::time but ignores its argument: the result comes back only as the
// return value.
std::time_t socialClock(std::time_t*) {
    return s_socialNow;
}

// Turns each callback into one line of text, so a test compares outcome and order in a single
// vector. A successful post leaves its message out; a failed one ends with it.
struct SocialRecorder : SocialListener {
    std::vector<std::string> heard;
    void onSocialLogin(const std::string& network, bool succeeded) override {
        heard.push_back("login " + network + (succeeded ? " ok" : " refused"));
    }
    void onSocialPost(const std::string& network, const std::string& endpoint, bool succeeded,
                      const std::string& message) override {
        heard.push_back("post " + network + " " + endpoint + (succeeded ? " ok" : " " + message));
    }
};

// The service and SystemInfo are process-wide singletons, so both are reset before and after each
// test. The recorder and the temporary folder belong to the fixture and live only as long as one
// test.
class SocialServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        // The home folder is already set at this point, and the clock and listener follow the
        // reset so that it cannot undo them.
        service->reset();
        service->setClock(socialClock);
        SystemInfo::getInstance()->reset();
        SystemInfo::getInstance()->setReachability(1);
        service->setListener("facebook", &recorder);
    }
    void TearDown() override {
        // Answers still queued are delivered while the recorder exists; after TearDown the fixture
        // destroys it.
        services::runLaterFrameCalls();
        service->reset();
        SystemInfo::getInstance()->reset();
        ::unsetenv("VEXHOLD_SOCIAL_LOGIN");
    }
    // Asks for a login and runs the queued answer. It does not check the outcome, because some
    // tests script a refusal.
    void logIn() {
        service->login("facebook");
        services::runLaterFrameCalls();
    }

    testsupport::TempDir home;
    SocialService* service = SocialService::getInstance();
    SocialRecorder recorder;
};

TEST_F(SocialServiceTest, APostLandsInTheOutboxWithItsPictureInALaterFrame) {
    logIn();
    ASSERT_TRUE(service->isLoggedIn("facebook"));
    // Drops the login line, so the comparisons below see only what the post causes.
    recorder.heard.clear();
    service->post("facebook", "me/feed", {{"message", "two\nlines"}, {"link", "https://x.example/?a=1&b=2"}},
                  "PNGBYTES");
    EXPECT_TRUE(recorder.heard.empty()) << "nothing is answered in the calling frame";
    EXPECT_TRUE(service->getPosts().empty());
    services::runLaterFrameCalls();
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"post facebook me/feed ok"}));
    ASSERT_EQ(service->getPosts().size(), 1u);
    // The line break inside the message is written as a backslash and an "n", which keeps one
    // field per line. The link's "=" and "&" are kept as they are.
    EXPECT_EQ(testsupport::readFile(service->getPosts()[0]),
              "network=facebook\nendpoint=me/feed\nmessage=two\\nlines\nlink=https://x.example/?a=1&b=2\n"
              "picture=post_1.png\n");
    EXPECT_EQ(testsupport::readFile(service->getOutboxPath() + "post_1.png"), "PNGBYTES");

    // With an empty picture the record has no picture line at all.
    service->post("facebook", "me/feed", {{"message", "no picture"}}, "");
    services::runLaterFrameCalls();
    ASSERT_EQ(service->getPosts().size(), 2u);
    EXPECT_EQ(testsupport::readFile(service->getPosts()[1]),
              "network=facebook\nendpoint=me/feed\nmessage=no picture\n");
}

// Each row starts from a reset service, logs in if the row asks for it, then runs its script. The
// script comes after the login, so "No network" and "Post failed" are met by a user who is already
// logged in. The last part covers logins, where an answer set by call is tried against the
// environment variable.
TEST_F(SocialServiceTest, ScriptsRefuseLoginsAndFailPostsWhichLeaveTheOutboxEmpty) {
    struct Case {
        const char* name;
        std::function<void()> script;
        bool loggedIn;
        const char* answer;
    };
    const Case cases[] = {
        {"not logged in", [] {}, false, "post facebook me/feed Not logged in"},
        {"no network", [] { SystemInfo::getInstance()->setReachability(0); }, true, "post facebook me/feed No network"},
        {"scripted failure", [] { SocialService::getInstance()->setPostAnswer(0); }, true,
         "post facebook me/feed Post failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service->reset();
        // Clock and listener are set again after each reset, as in SetUp, before the row's login
        // uses them.
        service->setClock(socialClock);
        service->setListener("facebook", &recorder);
        SystemInfo::getInstance()->setReachability(1);
        if (c.loggedIn) {
            logIn();
        }
        c.script();
        recorder.heard.clear();
        service->post("facebook", "me/feed", {{"message", "m"}}, "P");
        services::runLaterFrameCalls();
        EXPECT_EQ(recorder.heard, (std::vector<std::string>{c.answer}));
        EXPECT_TRUE(service->getPosts().empty());
    }

    service->reset();
    service->setListener("facebook", &recorder);
    recorder.heard.clear();
    ::setenv("VEXHOLD_SOCIAL_LOGIN", "refuse", 1);
    logIn();
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"login facebook refused"}));
    EXPECT_FALSE(service->isLoggedIn("facebook"));
    // The environment still says "refuse" here, so the login can only succeed because the answer
    // set by the call wins.
    service->setLoginAnswer(1);
    logIn();
    EXPECT_TRUE(service->isLoggedIn("facebook")) << "the call's script comes before the setting";
}

// Follows a login through its file: one line per network holding the user and the expiry time in
// seconds, compared in full so that nothing else can be stored there.
TEST_F(SocialServiceTest, LoginsOutliveTheProcessUntilTheyExpireAndNeverHoldAToken) {
    logIn();
    const std::string stored = testsupport::readFile(home.path() + SocialService::kLoginFile);
    EXPECT_EQ(stored,
              "facebook=local-facebook-user " + std::to_string(s_socialNow + SocialService::kLoginSeconds) + "\n");

    // The file as a later run finds it, with damaged lines beside the good one.
    home.write(SocialService::kLoginFile, stored + "twitter=nouser\nsina=user notanumber\n=x 5\n");
    // Reads the file again. The twitter line has no expiry and the sina line has one that is not a
    // number, so neither counts as a login, while the facebook line beside them still does.
    service->reload();
    EXPECT_TRUE(service->isLoggedIn("facebook"));
    EXPECT_FALSE(service->isLoggedIn("twitter"));
    EXPECT_FALSE(service->isLoggedIn("sina"));

    // With the clock at 1000000 this login runs until 1000010, while the twitter one below ended
    // at 999999 and is refused at once.
    service->restoreLogin("sina", "u1", s_socialNow + 10);
    EXPECT_TRUE(service->isLoggedIn("sina"));
    service->restoreLogin("twitter", "u2", s_socialNow - 1);
    EXPECT_FALSE(service->isLoggedIn("twitter")) << "an expired login is not taken";
    // 1000011 is one second past the sina login's expiry.
    s_socialNow += 11;
    EXPECT_FALSE(service->isLoggedIn("sina")) << "expired";
    // Back to 1000000 for the tests that follow. The expiry of 1000010 lies ahead again, so the
    // clock alone would not make the check after logout false.
    s_socialNow -= 11;
    service->logout("sina");
    EXPECT_FALSE(service->isLoggedIn("sina"));
}

} // namespace
