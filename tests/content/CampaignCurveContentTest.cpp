// The campaign's curve, played over the built data, headless and seeded, ten frames a second: every
// level after the first is lost by a player who builds nothing (the hero and the militia of the layout
// alone), but for 1-2, whose lesson holds its waves back until a building that trains units stands;
// and its stars follow the play: a strong play (every site built as soon as the gold allows, the
// populations raised, arrow towers placed with the red stone) wins with five stars, a play that builds
// a single barracks wins with fewer. The plot dialogs are read and closed as they show.
#include "BattleFixture.h"
#include "ScriptedPlayer.h"

#include "app/RandomHelper.h"
#include "app/SystemEvent.h"
#include "battle/Battlefield.h"
#include "battle/MissionEnd.h"
#include "data/Achievement.h"
#include "data/AchievementCounters.h"
#include "units/Farmer.h"

#include <gtest/gtest.h>

#include <ctime>
#include <ostream>
#include <string>

namespace campaigncurve {

using namespace scriptedplayer;

// The clock the weather seeds the generator from at a level's load (a plain function: no capture).
unsigned clockSeed = 0;

struct Outcome {
    bool won = false;
    bool lost = false;
    float seconds = 0.0f;
    int stars = 0;
    int score = 0;
    bool enemiesSeen = false;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    return out << (outcome.won    ? "won"
                   : outcome.lost ? "lost"
                                  : "still on")
               << " after " << outcome.seconds << " s, score " << outcome.score << ", stars " << outcome.stars;
}

class CampaignCurveContentTest : public contenttest::SteppedBattleFixture {
protected:
    void SetUp() override {
        SteppedBattleFixture::SetUp();
        ASSERT_TRUE(prepareCampaignPlay());
        // The "system" events, which begin a lesson's step, reach the game as they do from its start.
        m_registeredSystem = SystemEvent::getInstance()->registerReceiver("system");
    }
    void TearDown() override {
        if (m_registeredSystem) {
            SystemEvent::getInstance()->unregisterReceiver();
        }
        SteppedBattleFixture::TearDown();
    }

    // The level played with `plan` until it ends, at most `limit` seconds.
    Outcome play(const std::string& level, const Plan& plan, unsigned seed, float limit = 240.0f) {
        clockSeed = seed;
        RandomHelper::setClock([] { return std::time_t(clockSeed); });
        std::srand(seed);
        Outcome outcome;
        Battlefield* field = addBattlefield();
        if (!field->loadLevel("gate/campaign/" + level + ".level")) {
            ADD_FAILURE() << level;
            return outcome;
        }
        field->start();
        ScriptedPlayer player(plan);
        float time = 0.0f;
        ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
        for (;
             time < limit && !field->getMissionEnd().isMissionCompleted() && !field->getMissionEnd().isMissionFailed();
             time += 0.1f) {
            // A plot dialog that stops the battle is read and closed, as the player's tap closes it.
            if (field->getMissionEnd().isPaused() && dialogs->getChildrenCount() > 0) {
                dialogs->removeAllChildrenWithCleanup(true);
                field->setPaused(false, false, true);
            }
            outcome.enemiesSeen = outcome.enemiesSeen || Farmer::getCampCount(kCampEnemy) > 0;
            player.act(*field);
            now += 0.1;
            drawFrame();
        }
        outcome.won = field->getMissionEnd().isMissionCompleted();
        outcome.lost = field->getMissionEnd().isMissionFailed();
        outcome.seconds = time;
        outcome.stars = Achievement::getCounter(kCounterLevelStars);
        outcome.score = Achievement::getCounter(kCounterLevelScore);
        field->clearObjects();
        return outcome;
    }

private:
    bool m_registeredSystem = false;
};

// Each level after the first, played in a process of its own. The last gate's loss is played through
// the whole game (CampaignPlayContentTest).
class CampaignCurveLevelContentTest : public CampaignCurveContentTest,
                                      public ::testing::WithParamInterface<const char*> {};

TEST_P(CampaignCurveLevelContentTest, IsLostWithNothingBuilt) {
    const Outcome outcome = play(GetParam(), Plan{}, 23);
    EXPECT_TRUE(outcome.lost) << outcome;
    EXPECT_FALSE(outcome.won);
}

INSTANTIATE_TEST_SUITE_P(LevelsAfterTheFirst, CampaignCurveLevelContentTest, ::testing::Values("1-3", "quarry"));

// Level 1-2 with nothing built: its lesson waits for a building that trains units, so no enemy comes and
// the level neither ends nor is lost.
TEST_F(CampaignCurveContentTest, LevelOneTwoHoldsItsWavesBackUntilSomethingIsBuilt) {
    const Outcome outcome = play("1-2", Plan{}, 23);
    EXPECT_FALSE(outcome.lost) << outcome;
    EXPECT_FALSE(outcome.won) << outcome;
    EXPECT_FALSE(outcome.enemiesSeen) << outcome;
}

TEST_F(CampaignCurveContentTest, TheStarsFollowThePlay) {
    // Every site built, the populations raised and towers placed: five stars.
    const Outcome strong = play(
        "1-2", strongPlay({ge::GEPoint(420, 300), ge::GEPoint(360, 200), ge::GEPoint(300, 330), ge::GEPoint(480, 230)}),
        23);
    EXPECT_TRUE(strong.won) << strong;
    EXPECT_EQ(strong.stars, 5) << strong;
    // A single barracks holds the level, at a cost in lives: fewer stars.
    Plan weak;
    weak.builds = {kBarracks};
    const Outcome single = play("1-2", weak, 23);
    EXPECT_TRUE(single.won) << single;
    EXPECT_GE(single.stars, 1) << single;
    EXPECT_LT(single.stars, 5) << single;
    EXPECT_LT(single.score, strong.score);
}

// The Quarry Depths, an optional gate's level: the strong play holds the rim against its trolls.
TEST_F(CampaignCurveContentTest, TheQuarryIsWonByTheStrongPlay) {
    const Outcome strong =
        play("quarry", strongPlay({ge::GEPoint(250, 300), ge::GEPoint(200, 200), ge::GEPoint(330, 220)}), 23);
    EXPECT_TRUE(strong.won) << strong;
    EXPECT_GE(strong.stars, 3) << strong;
}

} // namespace campaigncurve
