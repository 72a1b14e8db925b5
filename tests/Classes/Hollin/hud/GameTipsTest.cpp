// The in-battle tips: the latest request shows, a shown tip keeps every tip silent for its cool-down,
// and bad kinds or missing descriptions are reported.
#include "hud/GameTips.h"

#include "BattlefieldTestSupport.h"
#include "LevelTestData.h"
#include "LogCapture.h"
#include "Object.h"
#include "app/GameSettings.h"
#include "hud/BuildMenuState.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEDirector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fixture for one tips node at a time. It overrides the global cool-down settings with short known
// values, keeps the node alive with a reference of its own, and undoes both after the test, so
// cases do not depend on the game's real settings or on each other.
class GameTipsTest : public testing::Test {
protected:
    // The copy is taken before the first override, because TearDown writes the whole settings
    // object back from it.
    void SetUp() override {
        m_saved = gameSettings();
        gameSettings().tips_cold_time_build_be_attacked = 5.0f;
        gameSettings().tips_cold_time_protected_be_attacked = 3.0f;
        gameSettings().tips_cold_time_gold_not_enough = 0.0f;
        gameSettings().tips_cold_time_stone_not_enough = 0.0f;
    }
    void TearDown() override {
        // The pointer stays null when a test stops before makeTips or when create fails, so the
        // release is guarded.
        if (m_tips != nullptr) {
            m_tips->release();
        }
        gameSettings() = m_saved;
        // Several tests write descriptions under the same paths with different timing, so the
        // cache is emptied before the next test looks for its files.
        GK::clearCDCache();
        ge::GEPoolManager::sharedPoolManager()->pop();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }
    // Writes a description whose root carries only a name. That name is what shown() reads back,
    // so it identifies which file a tip came from.
    void writeTip(const char* path, const char* name) const {
        root.write(path, leveltest::compileTMD(std::string("<begin=Root>\nname=") + name + "\n<end>\n"));
    }
    // Replaces m_tips without releasing the former node; a test that makes a second node must
    // release the first one itself beforehand.
    GameTips* makeTips() {
        m_tips = GameTips::create();
        if (m_tips != nullptr) {
            m_tips->retain();
        }
        return m_tips;
    }
    // The names of the tips shown so far, in order.
    std::vector<std::string> shown() const {
        std::vector<std::string> names;
        // The child array can be null as long as nothing has been added, so it is checked on each
        // round. Shown tips stay children after their cool-down, which is why the list only grows
        // within a test.
        for (unsigned int i = 0; m_tips->getChildren() != nullptr && i < m_tips->getChildren()->count(); ++i) {
            auto* tip = dynamic_cast<GK::Object*>(static_cast<ge::GENode*>(m_tips->getChildren()->objectAtIndex(i)));
            // A child of an unexpected type is listed as "?" and not skipped, so the comparison
            // with the expected names fails visibly.
            names.push_back(tip != nullptr ? tip->getName() : "?");
        }
        return names;
    }

    battletest::ResourceRoot root;
    GameTips* m_tips = nullptr;
    GameSettings m_saved;
};

// The cool-down that counts is that of the tip shown: the protected tip's 3 s silences the build
// tip too, although the build tip's own value is 5 s.
TEST_F(GameTipsTest, TheLatestRequestShowsAndEveryTipWaitsForTheShownOnesCoolDown) {
    writeTip("picture/tips/build_be_attacked.TMD", "build");
    writeTip("picture/tips/protected_be_attacked.TMD", "protected");
    GameTips* tips = makeTips();
    ASSERT_NE(tips, nullptr);

    EXPECT_TRUE(GameTips::request(GameTips::kBuildAttacked));
    EXPECT_TRUE(GameTips::request(GameTips::kProtectedAttacked));
    tips->update(0.1f);
    EXPECT_EQ(shown(), (std::vector<std::string>{"protected"})) << "only the latest of one frame";
    EXPECT_FALSE(GameTips::request(GameTips::kBuildAttacked)) << "ignored while the protected tip cools down";
    // These 29 frames of 0.1 s make 2.9 s. The step of 0.15 s further down brings the sum to 3.05
    // s, clearly past 3 s, so rounding in the added floats cannot decide the result.
    for (int frame = 0; frame < 29; ++frame) {
        tips->update(0.1f);
    }
    EXPECT_FALSE(GameTips::request(GameTips::kBuildAttacked)) << "2.9 s of a 3 s cool-down";
    tips->update(0.15f);
    EXPECT_TRUE(GameTips::request(GameTips::kBuildAttacked));
    tips->update(0.1f);
    EXPECT_EQ(shown(), (std::vector<std::string>{"protected", "build"}));
}

TEST_F(GameTipsTest, ABuildingHitEverySecondShowsItsTipAgainOnlyAfterTheCoolDown) {
    writeTip("picture/tips/build_be_attacked.TMD", "build");
    GameTips* tips = makeTips();
    ASSERT_NE(tips, nullptr);
    std::vector<int> shownAt;
    size_t count = 0;
    for (int second = 0; second < 14; ++second) {
        // The request comes before the update of the same second. The tip shown in second 0 is
        // followed by the five updates of seconds 1 to 5, so the request of second 5 still comes
        // too early and the one of second 6 is the first accepted; the same count leads to 12.
        GameTips::request(GameTips::kBuildAttacked);
        tips->update(1.0f);
        if (shown().size() != count) {
            count = shown().size();
            shownAt.push_back(second);
        }
    }
    EXPECT_EQ(shownAt, (std::vector<int>{0, 6, 12})) << "5 s of silence, then the next hit";
}

// While a build menu is open a tip would cover its buttons: the tip on show hides, and the latest
// request waits until the menu closes.
TEST_F(GameTipsTest, TipsWaitWhileABuildMenuIsOpen) {
    writeTip("picture/tips/build_be_attacked.TMD", "build");
    writeTip("picture/tips/protected_be_attacked.TMD", "protected");
    GameTips* tips = makeTips();
    ASSERT_NE(tips, nullptr);
    GameTips::request(GameTips::kBuildAttacked);
    tips->update(0.1f);
    ASSERT_EQ(shown(), (std::vector<std::string>{"build"}));
    // Sixty frames of 0.1 s make 6 s, more than the build tip's 5 s, so from here on only the open
    // menu can hold a tip back.
    for (int frame = 0; frame < 60; ++frame) {
        tips->update(0.1f); // the cool-down runs out
    }

    // The menu state is a single shared instance, so the test has to close the menu again or later
    // tests would run with it open.
    BuildMenuState::instance().setMenuOpen(true);
    // Both requests are accepted under the menu, and the second replaces the first: "protected"
    // never appears in the final list.
    EXPECT_TRUE(GameTips::request(GameTips::kProtectedAttacked));
    EXPECT_TRUE(GameTips::request(GameTips::kBuildAttacked));
    tips->update(0.1f);
    EXPECT_FALSE(tips->isVisible()) << "the tip on show hides under the menu";
    EXPECT_EQ(shown(), (std::vector<std::string>{"build"})) << "no new tip while the menu is open";

    BuildMenuState::instance().setMenuOpen(false);
    tips->update(0.1f);
    EXPECT_TRUE(tips->isVisible());
    EXPECT_EQ(shown(), (std::vector<std::string>{"build", "build"})) << "the latest request, once the menu closed";
}

TEST_F(GameTipsTest, BadKindsMissingDescriptionsAndLeavingTheSceneAreHandled) {
    GameTips* tips = makeTips();
    ASSERT_NE(tips, nullptr);
    gktest::LogCapture log;
    // The bad kind is reported once although two updates follow, so it is not tried again in each
    // frame.
    GameTips::request(4);
    tips->update(0.1f);
    tips->update(0.1f);
    EXPECT_EQ(log.countContaining("ERR", "invalid GameTipsType 4"), 1u) << log.all();
    EXPECT_TRUE(shown().empty());

    // No description exists yet, so this request fails to load. The file written after the update
    // does not help the same node: the kind stays refused, and the five further frames add no
    // second error.
    GameTips::request(GameTips::kBuildAttacked);
    tips->update(0.1f);
    writeTip("picture/tips/build_be_attacked.TMD", "build");
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_FALSE(GameTips::request(GameTips::kBuildAttacked)) << "refused until the next level";
        tips->update(0.1f);
    }
    EXPECT_EQ(log.countContaining("ERR", "GameTips load file [picture/tips/build_be_attacked.TMD] failed!"), 1u)
        << log.all();
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(GameTips::request(GameTips::kProtectedAttacked)) << "other kinds are still asked";
    // The next level's tips node takes the kind again.
    m_tips->release();
    // The old node was released first because makeTips overwrites the pointer. The new node
    // accepts the build kind again and now finds the file written above.
    makeTips();
    tips = m_tips;
    EXPECT_TRUE(GameTips::request(GameTips::kBuildAttacked));
    tips->update(0.1f);
    EXPECT_EQ(shown(), (std::vector<std::string>{"build"}));

    // Lets the 5 s cool-down run out, so the next request is accepted and only leaving the scene
    // can explain why no second tip appears.
    for (int frame = 0; frame < 60; ++frame) {
        tips->update(0.1f);
    }
    EXPECT_TRUE(GameTips::request(GameTips::kBuildAttacked));
    // The scene callbacks are called directly, without a scene, with the accepted request still
    // waiting for its update.
    tips->onEnter();
    tips->onExit();
    tips->update(0.1f);
    EXPECT_EQ(shown().size(), 1u) << "leaving the scene drops the pending requests";
}

} // namespace
