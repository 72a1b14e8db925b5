// The crystals a victory gives, one rule (Rewards::victoryCrystals) that the map's gate dialog shows at
// five stars and the battle's end grants: the level's crystals for the difficulty, times the configured
// ratio, times stars / 5, at least 1 for a level that gives any; none for a level that gives none and
// none (logged) for a difficulty no level has. Each case is asked of the rule, shown by the dialog and
// won in a battle.
#include "MapTestSupport.h"

#include "BattlefieldTestSupport.h"
#include "UILabel.h"
#include "data/Achievement.h"
#include "data/AchievementCounters.h"
#include "data/Rewards.h"
#include "hud/StarsGroup.h"
#include "text/GELabelTTF.h"
#include "RecordArrangement.h"

#include <string>
#include <vector>

namespace {

using gametest::CDText;

// Gate 1 (index 0) of two levels; gate 2 (index 1) of three: its second level gives 10, 20 and 40
// crystals on easy, normal and hard, its third gives none and its first gives 1.
CDText rewardMap() {
    CDText generous = maptest::subGate(2, 2);
    generous.set("easy_reward_crystals", "10");
    generous.set("normal_reward_crystals", "20");
    generous.set("hard_reward_crystals", "40");
    return CDText{"Map",
                  {},
                  {maptest::gate(1, 1, {maptest::subGate(1, 1), maptest::subGate(1, 2)}),
                   maptest::gate(2, 2, {maptest::subGate(2, 1, "t", 1), generous, maptest::subGate(2, 3, "t", 0)})}};
}

class VictoryRewardTest : public maptest::MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        data.writeEncoded("cfg/map.data", rewardMap().str());
        GK::clearCDCache();
        ASSERT_TRUE(lib->initMap("cfg/map.data"));
        // Every level of gate 2 is open, so its dialog opens on the selected one.
        testsupport::arrange(player)->progressGate = 2;
        ASSERT_NE(showMap(), nullptr);
        Rewards::granted().subscribe(this, [this](const Rewards::Grant& grant) { grants.push_back(grant); });
    }
    void TearDown() override {
        Rewards::granted().unsubscribe(this);
        MapFixture::TearDown();
    }
    // The reward label of each difficulty in the gate dialog: its text, "" when hidden.
    std::vector<std::string> shownRewards() const {
        std::vector<std::string> shown;
        for (const char* name : {"easy_reward_crystals", "normal_reward_crystals", "hard_reward_crystals"}) {
            auto* label = dynamic_cast<GK::UILabelTTF*>(inDialog(name));
            shown.push_back(label == nullptr || !label->isVisible() ? "" : label->getCoreLabel()->getString());
        }
        return shown;
    }
    std::vector<Rewards::Grant> grants;
};

TEST_F(VictoryRewardTest, TheMapShowsAndTheBattleGrantsWhatTheOneRuleGives) {
    const struct Case {
        const char* name;
        int subGate;
        int difficulty;
        bool ratioValid;
        float ratio;
        int score;
        int stars;
        int atFiveStars; // what the dialog shows; 0: no reward shown
        int granted;     // what the victory with `stars` gives
        bool logged;
    } cases[] = {
        {"easy", 1, 0, false, 0.0f, 5000, 5, 10, 10, false},
        {"normal", 1, 1, false, 0.0f, 5000, 5, 20, 20, false},
        {"hard", 1, 2, false, 0.0f, 5000, 5, 40, 40, false},
        {"normal, three stars", 1, 1, false, 0.0f, 3000, 3, 20, 12, false},
        {"normal, one star", 1, 1, false, 0.0f, 0, 1, 20, 4, false},
        {"hard, ratio 1.5, four stars", 1, 2, true, 1.5f, 4000, 4, 60, 48, false},
        {"normal, ratio 0.5", 1, 1, true, 0.5f, 5000, 5, 10, 10, false},
        {"a ratio that is not valid is not taken", 1, 1, false, 0.5f, 5000, 5, 20, 20, false},
        {"ratio 0: nothing", 1, 1, true, 0.0f, 5000, 5, 0, 0, false},
        {"a level worth 1, one star: at least 1", 0, 1, false, 0.0f, 0, 1, 1, 1, false},
        {"a level that gives none", 2, 1, false, 0.0f, 5000, 5, 0, 0, false},
        {"difficulty 3", 1, 3, false, 0.0f, 5000, 5, 0, 0, true},
        {"difficulty -1", 1, -1, false, 0.0f, 5000, 5, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gameSettings().gate_reward_crystal_ratio_is_valid = c.ratioValid;
        gameSettings().gate_reward_crystal_ratio = c.ratio;
        gktest::LogCapture log;
        EXPECT_EQ(Rewards::victoryCrystals(1, c.subGate, c.difficulty, 5), c.atFiveStars);
        EXPECT_EQ(Rewards::victoryCrystals(1, c.subGate, c.difficulty, c.stars), c.granted);

        // The map: the dialog of gate 2 on the level, at the difficulty.
        lib->currentGate = 1;
        lib->currentSubGate = c.subGate;
        lib->difficulty = c.difficulty;
        ASSERT_TRUE(raise(2));
        ASSERT_EQ(lib->currentSubGate, c.subGate);
        std::vector<std::string> expected(3, "");
        if (c.atFiveStars > 0) {
            expected[static_cast<size_t>(c.difficulty)] = std::to_string(c.atFiveStars);
        }
        EXPECT_EQ(shownRewards(), expected);

        // The battle: that level won at that difficulty.
        lib->currentGate = 1;
        lib->currentSubGate = c.subGate;
        lib->difficulty = c.difficulty;
        testsupport::arrange(player)->crystals = 30;
        grants.clear();
        EXPECT_EQ(battletest::winLevel(c.score), c.granted);
        EXPECT_EQ(Achievement::getCounter(kCounterLevelStars), c.stars);
        EXPECT_EQ(player->getCrystals(), 30 + c.granted);
        if (c.granted > 0) {
            ASSERT_EQ(grants.size(), 1u);
            EXPECT_EQ(grants[0].source, Rewards::Source::kVictory);
            EXPECT_EQ(grants[0].gain, Rewards::Gain::kCrystals);
            EXPECT_EQ(grants[0].value, c.granted);
        } else {
            EXPECT_TRUE(grants.empty()) << "a victory that gives nothing grants nothing";
        }
        EXPECT_EQ(log.countContaining("ERR", "has no difficulty") > 0, c.logged) << log.all();
    }
}

} // namespace
