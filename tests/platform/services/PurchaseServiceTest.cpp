/*
 * Checks how the purchase service opens purchases, ends them later and chooses who hears the
 * result. A purchase begins at once in buy and stays open until finishPending, a scheduler update
 * or cancelPending ends it. Its end is told in two calls, first the end and then the outcome, and
 * the receiver is chosen anew for each: the delegate if one is set, else the fallback. Two
 * recorders write into one shared list, so the tests can compare the order of calls across both,
 * while the service's own journal shows what happened whoever was listening.
 */
#include "PurchaseService.h"

#include "nodes/GEDirector.h"
#include "nodes/GEScheduler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Writes down every call it hears, in order; may take itself out of the service when told the end.
struct PurchaseRecorder : IPurchaseDelegate {
    explicit PurchaseRecorder(const char* name) : name(name) {}
    void onPurchaseBegin() override { calls.push_back(name + " begin"); }
    void onPurchaseEnd() override {
        calls.push_back(name + " end");
        // Removes the delegate between the two closing calls, so the service has to look up the
        // receiver again before it tells the outcome.
        if (leaveAtEnd) {
            PurchaseService::getInstance()->setDelegate(nullptr);
        }
    }
    void onPurchaseSucceeded(const char* id) override { calls.push_back(name + " succeeded " + id); }
    void onPurchaseRestored(const char* id) override { calls.push_back(name + " restored " + id); }
    void onPurchaseFailed(const char* message) override { calls.push_back(name + " failed " + message); }

    std::string name;
    bool leaveAtEnd = false;
    // Static, so that calls to the panel and to the fallback land in one list in the order they
    // happen. It outlives each test and must be cleared by hand.
    static std::vector<std::string> calls;
};
std::vector<std::string> PurchaseRecorder::calls;

// The service, the list of calls, the environment setting and the director are all shared by the
// whole process, so each test starts and leaves with them cleared.
class PurchaseServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        service->reset();
        PurchaseRecorder::calls.clear();
    }
    void TearDown() override {
        service->reset();
        unsetenv("VEXHOLD_PURCHASE_RESULT");
        ge::GEDirector::sharedDirector()->purgeDirector();
    }

    PurchaseService* service = PurchaseService::getInstance();
    PurchaseRecorder panel{"panel"};
    PurchaseRecorder fallback{"fallback"};
};

TEST_F(PurchaseServiceTest, EachOutcomeReachesTheDelegateAfterTheEnd) {
    struct Case {
        int outcome;
        std::vector<std::string> calls;
        const char* journal; // null: the purchase stays open
    } const cases[] = {
        {PurchaseService::kSucceed, {"panel begin", "panel end", "panel succeeded gems"}, "succeeded gems"},
        {PurchaseService::kRestore, {"panel begin", "panel end", "panel restored gems"}, "restored gems"},
        {PurchaseService::kFail,
         {"panel begin", "panel end", "panel failed No purchase service on this device"},
         "failed No purchase service on this device"},
        {PurchaseService::kNever, {"panel begin"}, nullptr},
    };
    // Each round starts from a reset, as an open purchase of the round before would change the
    // counts. With kNever, finishPending returns false, the count stays at 1 and the journal holds
    // only the "buy" line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        service->reset();
        PurchaseRecorder::calls.clear();
        service->setDelegate(&panel);
        service->setFallbackDelegate(&fallback);
        service->setOutcome(c.outcome);
        service->buy("gems");
        EXPECT_EQ(service->getPendingCount(), 1);
        // The result tells whether a purchase was ended, not whether it succeeded: a failed one
        // gives true as well.
        EXPECT_EQ(service->finishPending(), c.journal != nullptr);
        EXPECT_EQ(PurchaseRecorder::calls, c.calls);
        EXPECT_EQ(service->getPendingCount(), c.journal != nullptr ? 0 : 1);
        std::vector<std::string> journal{"buy gems"};
        if (c.journal != nullptr) {
            journal.push_back(c.journal);
        }
        EXPECT_EQ(service->getJournal(), journal);
    }
}

// In "gone at the end" the panel hears the end, leaves during that call, and the fallback hears
// the success. With neither receiver left, nobody is told, yet the purchase still ends and is
// written to the journal.
TEST_F(PurchaseServiceTest, APurchaseWhoseDelegateWentEndsAtTheFallback) {
    struct Case {
        const char* what;
        bool delegateGoesBeforeTheEnd;
        bool delegateLeavesAtTheEnd;
        bool fallbackSet;
        std::vector<std::string> calls;
    } const cases[] = {
        {"stays", false, false, true, {"panel begin", "panel end", "panel succeeded gems"}},
        {"gone before", true, false, true, {"panel begin", "fallback end", "fallback succeeded gems"}},
        {"gone at the end", false, true, true, {"panel begin", "panel end", "fallback succeeded gems"}},
        {"gone, no fallback", true, false, false, {"panel begin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service->reset();
        PurchaseRecorder::calls.clear();
        // Set in every round, because the same panel serves all cases and would otherwise keep the
        // flag of the one before.
        panel.leaveAtEnd = c.delegateLeavesAtTheEnd;
        service->setDelegate(&panel);
        service->setFallbackDelegate(c.fallbackSet ? &fallback : nullptr);
        service->setOutcome(PurchaseService::kSucceed);
        service->buy("gems");
        if (c.delegateGoesBeforeTheEnd) {
            service->setDelegate(nullptr);
        }
        EXPECT_TRUE(service->finishPending());
        EXPECT_EQ(PurchaseRecorder::calls, c.calls);
        EXPECT_EQ(service->getJournal().back(), "succeeded gems") << "journalled whoever hears it";
    }
}

// A script value that names an outcome wins over the setting; -1 and 7 do not, so the setting
// decides. The setting must match in lower case: "SUCCEED" and "1" are not recognised and end in
// failure, as does an unset one.
TEST_F(PurchaseServiceTest, TheOutcomeComesFromTheScriptElseTheSettingElseFailure) {
    struct Case {
        int script;
        const char* setting; // null: unset
        int outcome;
    } const cases[] = {
        {-1, nullptr, PurchaseService::kFail},      {-1, "succeed", PurchaseService::kSucceed},
        {-1, "restore", PurchaseService::kRestore}, {-1, "never", PurchaseService::kNever},
        {-1, "fail", PurchaseService::kFail},       {-1, "SUCCEED", PurchaseService::kFail},
        {-1, "1", PurchaseService::kFail},          {PurchaseService::kRestore, "succeed", PurchaseService::kRestore},
        {7, "succeed", PurchaseService::kSucceed},  {PurchaseService::kSucceed, nullptr, PurchaseService::kSucceed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.script << " " << (c.setting != nullptr ? c.setting : "(unset)"));
        if (c.setting != nullptr) {
            setenv("VEXHOLD_PURCHASE_RESULT", c.setting, 1);
        } else {
            unsetenv("VEXHOLD_PURCHASE_RESULT");
        }
        service->setOutcome(c.script);
        EXPECT_EQ(service->getScriptedOutcome(), c.outcome);
    }
}

TEST_F(PurchaseServiceTest, PurchasesEndInALaterFrameAndNothingIsBoughtWithoutAProduct) {
    service->setDelegate(&panel);
    service->setOutcome(PurchaseService::kSucceed);
    // A null or empty product opens nothing: no begin is heard and no journal entry is made.
    service->buy(nullptr);
    service->buy("");
    EXPECT_TRUE(service->getJournal().empty());
    EXPECT_FALSE(service->finishPending()) << "nothing open";

    // Two purchases may be open at the same time. Both begin at once, and no end is heard until
    // the scheduler runs.
    service->buy("first");
    service->buy("second");
    EXPECT_EQ(PurchaseRecorder::calls, (std::vector<std::string>{"panel begin", "panel begin"}));
    // Nothing calls finishPending here: the scheduler alone ends the purchases, in the order they
    // were bought, each with its end and outcome before the next one.
    ge::GEScheduler* scheduler = ge::GEDirector::sharedDirector()->getScheduler();
    scheduler->update(0.016f);
    scheduler->update(0.016f);
    EXPECT_EQ(PurchaseRecorder::calls,
              (std::vector<std::string>{"panel begin", "panel begin", "panel end", "panel succeeded first", "panel end",
                                        "panel succeeded second"}));
    EXPECT_EQ(service->getPendingCount(), 0);

    // Attaching a second time changes nothing, so the journal holds "observer" once.
    service->attachObserver();
    service->attachObserver();
    EXPECT_TRUE(service->isObserverAttached());
    EXPECT_EQ(service->getJournal(),
              (std::vector<std::string>{"buy first", "buy second", "succeeded first", "succeeded second", "observer"}));
}

// The second case is scripted to succeed and still fails, so a cancel overrides the outcome. In
// the third no delegate is set, and the fallback hears the ends but no "begin". The delegate is
// told of a failure, while the journal says "cancelled" and not "failed".
TEST_F(PurchaseServiceTest, ACancelEndsEveryOpenPurchaseAsAFailureWhateverTheOutcome) {
    struct Case {
        int outcome;
        bool delegateSet;
        std::vector<std::string> calls;
    } const cases[] = {
        {PurchaseService::kNever,
         true,
         {"panel begin", "panel begin", "panel end", "panel failed The purchase was cancelled", "panel end",
          "panel failed The purchase was cancelled"}},
        {PurchaseService::kSucceed,
         true,
         {"panel begin", "panel begin", "panel end", "panel failed The purchase was cancelled", "panel end",
          "panel failed The purchase was cancelled"}},
        {PurchaseService::kNever,
         false,
         {"fallback end", "fallback failed The purchase was cancelled", "fallback end",
          "fallback failed The purchase was cancelled"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.outcome << (c.delegateSet ? " with a delegate" : " at the fallback"));
        service->reset();
        PurchaseRecorder::calls.clear();
        service->setDelegate(c.delegateSet ? &panel : nullptr);
        service->setFallbackDelegate(&fallback);
        service->setOutcome(c.outcome);
        // Returns false when there is nothing to cancel, and leaves no trace in the calls or the
        // journal compared below.
        EXPECT_FALSE(service->cancelPending()) << "nothing open yet";
        service->buy("first");
        service->buy("second");
        EXPECT_TRUE(service->cancelPending());
        EXPECT_EQ(service->getPendingCount(), 0);
        EXPECT_EQ(PurchaseRecorder::calls, c.calls);
        EXPECT_EQ(service->getJournal(),
                  (std::vector<std::string>{"buy first", "buy second", "cancelled first", "cancelled second"}));
        // The frame the purchases would have ended in finds nothing left to answer.
        EXPECT_FALSE(service->finishPending());
        EXPECT_EQ(PurchaseRecorder::calls.size(), c.calls.size());
    }
}

} // namespace
