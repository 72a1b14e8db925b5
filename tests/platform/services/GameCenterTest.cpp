/*
 * Checks the game centre service through what it leaves behind: its journal, the stored
 * percentages, the open view and the calls its delegate hears. The service is one object for the
 * whole process, so the fixture resets it around each test and points it at a temporary home
 * folder. A login is answered only when the later-frame calls are run, so the tests call
 * authenticate, run those calls and then look at the result. The login is accepted unless a
 * scripted answer or an environment setting refuses it.
 */
#include "GameCenter.h"

#include "LaterFrame.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The home folder is set before the reset, so that the service starts from this test's own empty
// folder and not from percentages an earlier test stored.
class GameCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        center->reset();
    }
    void TearDown() override {
        // Answers still waiting are run off before the reset; otherwise a login begun in one test
        // could be answered in the next.
        services::runLaterFrameCalls();
        center->reset();
        ::unsetenv("VEXHOLD_GAMECENTER_LOGIN");
    }

    testsupport::TempDir home;
    GameCenter* center = GameCenter::getInstance();
};

// Turns each callback into a line of text, so one comparison covers the order, the number and the
// content of the calls. The percentage is cut to a whole number, and a bool is written as 0 or 1.
struct CenterRecorder : IGameCenterDelegate {
    std::vector<std::string> heard;
    void onLocalPlayerAuthenticated(const GameCenterPlayer& player) override {
        heard.push_back("player " + player.playerId + " friend " + std::to_string(player.isFriend));
    }
    void onLocalPlayerAuthenticationFailed(const std::string& error) override { heard.push_back("refused " + error); }
    void onAchievementsLoaded(const std::vector<GameCenterAchievement>& achievements) override {
        for (const auto& a : achievements) {
            heard.push_back("achievement " + a.identifier + " " + std::to_string(static_cast<int>(a.percentComplete)) +
                            (a.completed ? " completed" : ""));
        }
    }
};

// The service keeps the best percentage per achievement: lower or equal reports and reports after
// completion are dropped, and only what it accepts reaches the journal.
TEST_F(GameCenterTest, AReportThatDoesNotRaiseTheStoredPercentOrFollowsCompletionIsDropped) {
    // The rows build on each other and must stay in this order. For a1, 40 is sent, 20 and 40 do
    // not raise it, 150 completes it, and 200 comes after completion. For a2 a first report of 0
    // is sent although an unknown achievement also reads as 0, so a stored 0 differs from none.
    const struct {
        const char* id;
        float percent;
        bool sent;
    } cases[] = {
        {"a1", 40.0f, true},   {"a1", 20.0f, false}, {"a1", 40.0f, false}, {"a1", 150.0f, true},
        {"a1", 200.0f, false}, {"a2", 0.0f, true},   {"a2", 0.0f, false},  {"a2", 30.0f, true},
    };
    size_t expected = 0;
    for (const auto& c : cases) {
        center->submitAchievement(c.id, c.percent);
        expected += c.sent ? 1 : 0;
        EXPECT_EQ(center->getJournal().size(), expected) << c.id << " " << c.percent;
    }
    EXPECT_EQ(center->getJournal().front(), "submitAchievement a1 40");
    EXPECT_EQ(center->getJournal()[1], "submitAchievement a1 150");
    // The value is kept as reported, not cut to 100.
    EXPECT_FLOAT_EQ(center->getPercent("a1"), 150.0f);
    EXPECT_FLOAT_EQ(center->getPercent("a2"), 30.0f);
    EXPECT_FLOAT_EQ(center->getPercent("none"), 0.0f);

    // A later run reads what the service kept; a damaged line is dropped.
    home.write(GameCenter::kPercentFile,
               testsupport::readFile(home.path() + GameCenter::kPercentFile) + "a3=lots\na4=\n");
    // Makes the service read the file again, including the two bad lines just added. The entry a3
    // then reads as 0, like an achievement that was never reported.
    center->reload();
    EXPECT_FLOAT_EQ(center->getPercent("a1"), 150.0f);
    EXPECT_FLOAT_EQ(center->getPercent("a2"), 30.0f);
    EXPECT_FLOAT_EQ(center->getPercent("a3"), 0.0f);
    center->submitAchievement("a2", 20.0f);
    EXPECT_EQ(center->getJournal().size(), expected) << "20 after the kept 30 sends nothing";
}

TEST_F(GameCenterTest, AnAcceptedLoginTellsTheDelegateAndLoadsTheAchievementsAViewOpensOnlyAfterIt) {
    center->submitAchievement("k1", 40.0f);
    center->submitAchievement("k2", 100.0f);
    CenterRecorder recorder;
    center->setDelegate(&recorder);

    center->showLeaderboard();
    EXPECT_EQ(center->getOpenView(), GameCenter::kViewNone) << "no view before the login";
    // Two logins asked for in the same frame count as one: the journal below holds a single
    // "authenticate" and the delegate is told once.
    center->authenticate();
    center->authenticate();
    EXPECT_FALSE(center->isAuthenticated()) << "answered in a later frame";
    services::runLaterFrameCalls();
    ASSERT_TRUE(center->isAuthenticated());
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"player G:local friend 0", "achievement k1 40",
                                                        "achievement k2 100 completed"}));
    center->showLeaderboard();
    EXPECT_EQ(center->getOpenView(), GameCenter::kViewLeaderboard);
    center->closeView();
    // "show leaderboard" stands here once, so the attempt before the login left no entry.
    EXPECT_EQ(center->getJournal(),
              (std::vector<std::string>{"submitAchievement k1 40", "submitAchievement k2 100", "authenticate",
                                        "authenticated G:local", "loadAchievements 2", "show leaderboard"}));
}

TEST_F(GameCenterTest, ARefusedLoginLeavesThePlayerOutAndEveryViewClosed) {
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "scripted" : "setting");
        center->reset();
        CenterRecorder recorder;
        center->setDelegate(&recorder);
        if (way == 0) {
            center->setLoginAnswer(0);
        } else {
            ::setenv("VEXHOLD_GAMECENTER_LOGIN", "refuse", 1);
        }
        center->authenticate();
        services::runLaterFrameCalls();
        EXPECT_FALSE(center->isAuthenticated());
        center->showGameCenter();
        center->showAchievements();
        EXPECT_EQ(center->getOpenView(), GameCenter::kViewNone);
        EXPECT_EQ(center->getJournal(), (std::vector<std::string>{"authenticate", "authenticationRefused"}));
        EXPECT_EQ(recorder.heard, std::vector<std::string>{"refused the local player's login was refused"})
            << "the delegate hears why";
        // The recorder ends with this round of the loop, so the service must let go of it first.
        center->setDelegate(nullptr);
    }
}

} // namespace
