// Level 1-2 as built: its script waits, teaches the player to build, then runs the waves of its campaign
// table, whose clocks stand at the assembly points and whose units enter the field one per frame.
#include "BattleFixture.h"
#include "ContentTestSupport.h"

#include "app/SystemEvent.h"
#include "battle/Battlefield.h"
#include "battle/LevelLoader.h"
#include "battle/MissionEnd.h"
#include "buildings/BuildBase.h"
#include "buildings/BuildMgr.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "script/Campaign.h"
#include "script/Gate.h"
#include "script/PlotNode.h"
#include "script/Teach.h"
#include "units/Farmer.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::arrange;

namespace {

// The director's clock stands still but where the test moves it: the field moves by its own updates.
class WaveContentTest : public contenttest::SteppedBattleFixture {
protected:
    // The "system" events, which begin a lesson's step, reach the game as they do from its start.
    void SetUp() override {
        SteppedBattleFixture::SetUp();
        m_registeredSystem = SystemEvent::getInstance()->registerReceiver("system");
    }
    void TearDown() override {
        if (m_registeredSystem) {
            SystemEvent::getInstance()->unregisterReceiver();
        }
        SteppedBattleFixture::TearDown();
    }

private:
    bool m_registeredSystem = false;
};

std::vector<const Campaign*> wavesOf(const Gate& gate) {
    std::vector<const Campaign*> waves;
    for (const PlotNode* node : gate.getNodes()) {
        if (auto* wave = dynamic_cast<const Campaign*>(node)) {
            waves.push_back(wave);
        }
    }
    return waves;
}

TEST_F(WaveContentTest, LevelOneTwoRunsTheWavesOfItsTable) {
    ASSERT_TRUE(loadGameTables());
    GameLib::getInstance()->resetSelection();
    arrange()->selectedHero = 0;
    Battlefield* field = addBattlefield();
    ASSERT_TRUE(field->loadLevel("gate/campaign/1-2.level"));
    EXPECT_EQ(field->getLevelLoader().getKeys().name, "1-2");
    Gate* gate = field->getLevelLoader().getGate();
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(gate->currentNode(), nullptr);
    EXPECT_EQ(gate->currentNode()->getKind(), PlotNode::kEmpty) << "the opening wait comes first";

    const std::vector<const Campaign*> waves = wavesOf(*gate);
    ASSERT_EQ(waves.size(), 4u);
    EXPECT_EQ(gate->getWaveCount(), 4);
    EXPECT_FLOAT_EQ(waves[0]->getDuration(), 12.0f);
    EXPECT_FALSE(waves[0]->isWaitAllKill());
    EXPECT_TRUE(waves[3]->isWaitAllKill()) << "the last wave waits for every enemy";
    ASSERT_EQ(waves[0]->getGroups().size(), 2u);
    const FarmerGroup& goblins = waves[0]->getGroups()[0];
    EXPECT_EQ(goblins.farmer_file, "farmer/goblin.tmd");
    EXPECT_EQ(goblins.farmer_count, 3);
    EXPECT_EQ(goblins.camp, kCampEnemy);
    EXPECT_EQ(goblins.attack_enmity, 1);
    const FarmerGroup& archers = waves[0]->getGroups()[1];
    EXPECT_EQ(archers.farmer_file, "farmer/orc_archer.tmd");
    EXPECT_EQ(archers.camp, kCampEnemy) << "they come along the south bank";
    EXPECT_TRUE(archers.clock_normal.empty()) << "one clock a wave";
    for (const Campaign* wave : waves) {
        for (const FarmerGroup& group : wave->getGroups()) {
            EXPECT_TRUE(Gate::isPreloaded(group.farmer_file)) << group.farmer_file;
        }
    }

    // The opening wait (3 s), then the lesson: its dialog stops the battle until it is closed, and its step
    // holds the waves back until a barracks stands.
    for (int frame = 0; frame < 7; ++frame) {
        field->update(0.5f);
    }
    ASSERT_NE(gate->currentNode(), nullptr);
    EXPECT_EQ(gate->currentNode()->getKind(), PlotNode::kDialog);
    ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
    ASSERT_EQ(dialogs->getChildrenCount(), 1u);
    EXPECT_TRUE(field->getMissionEnd().isPaused());
    dialogs->removeAllChildrenWithCleanup(true);
    field->setPaused(false, false, true);
    // The lesson's description begins its step from its actions, which a drawn frame runs.
    for (int frame = 0; frame < 3 && !Teach::getInstance()->isTeaching(); ++frame) {
        field->update(0.5f);
        drawFrame();
    }
    ASSERT_TRUE(Teach::getInstance()->isTeaching()) << "the lesson waits for a building";
    BuildBase* site = nullptr;
    for (BuildBase* candidate : BuildMgr::getInstance()->getSites()) {
        site = site == nullptr && candidate->isFree() ? candidate : site;
    }
    ASSERT_NE(site, nullptr);
    BuildOrder order;
    order.buildFile = "build/barracks_0.cfg";
    order.cost = 120;
    ASSERT_EQ(BuildBase::orderBuild(site->getId(), 8.0f, order), 1);
    // The building's clock runs with the director's.
    for (int frame = 0; frame < 20 && Teach::getInstance()->isTeaching(); ++frame) {
        EXPECT_EQ(gate->getWavesRemaining(), 4) << "no wave while the lesson waits";
        now += 0.5;
        drawFrame();
    }
    ASSERT_FALSE(Teach::getInstance()->isTeaching()) << "the barracks ended the lesson";

    // The first wave's countdown, begun by the updates after the lesson: its clock stands where its
    // swordsmen gather.
    field->update(0.5f);
    for (int frame = 0; frame < 4 && gate->currentNode() != waves[0]; ++frame) {
        field->update(0.5f);
    }
    ASSERT_EQ(gate->currentNode(), waves[0]);
    std::vector<CampaignClock*> clocks;
    ge::GENode* ground = field->getLayer(Battlefield::kLayerGround);
    for (unsigned i = 0; i < ground->getChildrenCount(); ++i) {
        if (auto* clock = dynamic_cast<CampaignClock*>(ground->getChildren()->objectAtIndex(i))) {
            clocks.push_back(clock);
        }
    }
    ASSERT_EQ(clocks.size(), 1u);
    EXPECT_EQ(clocks[0]->getPositionX(), 610.0f);
    EXPECT_EQ(clocks[0]->getPositionY(), 350.0f);
    EXPECT_NE(clocks[0]->getItem(), nullptr) << "the clock's face loads";
    EXPECT_NE(clocks[0]->getProgress(), nullptr) << "its sweep loads";
    drawFrame();

    // The countdown ends: the five units enter one per frame.
    const int enemiesBefore = Farmer::getCampCount(kCampEnemy);
    for (int frame = 0; frame < 23; ++frame) {
        field->update(0.5f);
    }
    EXPECT_EQ(Farmer::getCampCount(kCampEnemy) - enemiesBefore, 1) << "queued as the countdown ends, one enters";
    for (int frame = 0; frame < 5; ++frame) {
        field->update(0.5f);
    }
    EXPECT_EQ(Farmer::getCampCount(kCampEnemy) - enemiesBefore, 5);
    EXPECT_EQ(gate->getQueuedUnits(), 0);
    EXPECT_EQ(gate->getWavesRemaining(), 3);
    drawFrame();
}

// A wave clock takes no taps (one there reaches the field under it), so it must not look like a button
// to press: its face is a clock's, two hands from the pin and ticks by the rim, with nothing of a plus
// sign's arms, and it has no pressed look of its own.
TEST(WaveClockPictures, AWaveClockShowsAClockFaceAndNoPressedLook) {
    contenttest::Picture normal;
    contenttest::Picture pressed;
    ASSERT_TRUE(contenttest::readPicture(contenttest::plainPath("ui/clock/wave_clock_normal.png"), normal));
    ASSERT_TRUE(contenttest::readPicture(contenttest::plainPath("ui/clock/wave_clock_click.png"), pressed));
    ASSERT_EQ(normal.width, 36);
    ASSERT_EQ(normal.height, 36);
    const auto dark = [&](int x, int y) { return normal.at(x, y)[0] < 100 && normal.at(x, y)[3] > 200; };
    const auto face = [&](int x, int y) { return normal.at(x, y)[0] > 200 && normal.at(x, y)[3] > 200; };
    const struct Case {
        const char* what;
        int x, y;
        bool inked;
    } cases[] = {
        {"the long hand, to twelve", 18, 12, true},
        {"the short hand, toward four", 22, 21, true},
        {"the tick of twelve", 18, 5, true},
        {"the tick of nine", 5, 18, true},
        {"left of the pin, a plus sign's arm", 11, 18, false},
        {"below the pin, a plus sign's arm", 18, 25, false},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.inked ? dark(c.x, c.y) : face(c.x, c.y)) << c.what << " at " << c.x << ", " << c.y;
    }
    EXPECT_EQ(pressed.rgba, normal.rgba) << "the pressed face looks as the clock always does";
}

} // namespace
