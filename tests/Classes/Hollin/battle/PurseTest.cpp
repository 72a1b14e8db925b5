// The purse: the income clocks that a level start puts back to nothing (the first income after a
// reload or after the next level's load comes exactly as late as after the first load), and the
// crystals at work on the heads-up display's own widgets, whatever else on the heads-up layer bears
// the same names.
#include "battle/Purse.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "GameTestData.h"
#include "LevelTestData.h"
#include "Object.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "TMDDescribe.h"
#include "nodes/GEActionManager.h"
#include "app/GameSettings.h"
#include "base/GEAutoreleasePool.h"
#include "battle/BattleHud.h"
#include "battle/Battlefield.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "nodes/GEDirector.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using testsupport::arrange;

namespace {

using battletest::HeldBattlefield;
using gametest::CDText;

// An exact binary fraction: four frames make the half second of the half-second block.
constexpr float kFrame = 0.125f;

// The frames played from now until the one that raises the amount; -1 when none does within 100.
int framesToIncome(Battlefield* field, int (Purse::*amount)() const) {
    const int before = (field->getPurse().*amount)();
    for (int frame = 1; frame <= 100; ++frame) {
        field->update(kFrame);
        if ((field->getPurse().*amount)() > before) {
            return frame;
        }
    }
    return -1;
}

class PurseIncomeTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        const auto write = [this](const std::string& path, const std::string& bytes) { root.write(path, bytes); };
        leveltest::writeLevelParts(write, "t");
        // A script that outlasts the test: an empty one would complete the level, and the end pauses it.
        write("gate/campaign/t.plot", leveltest::waitingPlot());
        // Gold: 10 every 2 s; red stone: 1 every 5 s.
        write("gate/campaign/t.level", leveltest::levelFile("t").str());
        write("gate/campaign/next.level", leveltest::levelFile("t").str());
        root.write("cfg/game.data", gametest::defaultGameData().str());
        ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data"));
        PlayerInfo::getInstance()->setSlot(1);
    }
    void TearDown() override {
        GK::clearCDCache();
        GK::TMD::clearCache(1);
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    testsupport::TempDir home;
    battletest::ResourceRoot root;
};

TEST_F(PurseIncomeTest, TheFirstIncomeAfterAReloadOrTheNextLevelComesAsLateAsAfterTheFirstLoad) {
    struct Case {
        const char* name;
        int (Purse::*amount)() const;
        bool reload; // else the next level
        int frames;  // the first grant: 2 s (or 5 s) and the half-second block's first run at the load
    } cases[] = {
        {"gold, reload", &Purse::getMoney, true, 16},
        {"gold, next level", &Purse::getMoney, false, 16},
        {"red stone, reload", &Purse::getRedStone, true, 40},
        {"red stone, next level", &Purse::getRedStone, false, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldBattlefield field;
        ASSERT_TRUE(field->loadLevel("gate/campaign/t.level"));
        EXPECT_EQ(framesToIncome(field.get(), c.amount), c.frames) << "the first load";
        // Part of the way into the next delay, with the half-second clock between two runs.
        for (int frame = 0; frame < 10; ++frame) {
            field->update(kFrame);
        }
        ASSERT_GT(field->getPurse().getGoldClock() + field->getPurse().getRedStoneClock(), 0.0f);
        ASSERT_NE(Battlefield::halfSecondAccumulator(), Battlefield::kHalfSecond);
        if (c.reload) {
            field->reloadLevel();
        } else {
            ASSERT_TRUE(field->loadLevel("gate/campaign/next.level"));
        }
        EXPECT_FLOAT_EQ(field->getPurse().getGoldClock(), 0.0f);
        EXPECT_FLOAT_EQ(field->getPurse().getRedStoneClock(), 0.0f);
        EXPECT_FLOAT_EQ(Battlefield::halfSecondAccumulator(), Battlefield::kHalfSecond);
        EXPECT_EQ(framesToIncome(field.get(), c.amount), c.frames) << "after the load";
    }
}

std::string bmLabel(const std::string& name) {
    return "<begin=UILabelBMFont>\nname=" + name + "\ntext=0\nfont_file=fonts/none.fnt\n<end>\n";
}

class PurseTest : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        PlayerInfo::getInstance()->setSlot(1);
        arrange()->crystals = 30;
    }
    void TearDown() override {
        ge::GEPoolManager::sharedPoolManager()->pop();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }
    void writeTMD(const std::string& path, const std::string& cdText) {
        root.write(path, leveltest::compileTMD(cdText));
    }
    testsupport::TempDir home;
    battletest::ResourceRoot root;
};

// The half-second blocks until the amount grows; -1 when none does within 40.
int blocksToIncome(Purse& purse, int (Purse::*amount)() const) {
    const int before = (purse.*amount)();
    for (int block = 1; block <= 40; ++block) {
        purse.growResources(Battlefield::kHalfSecond);
        if ((purse.*amount)() > before) {
            return block;
        }
    }
    return -1;
}

TEST_F(PurseTest, ALevelStartSetsTheAmountsAndTheCountersAndBothClocksBackToNothing) {
    HeldBattlefield field;
    Purse& purse = field->getPurse();
    struct Case {
        int delay;
        int blocks; // a delay of d seconds grants at the block after 2d half-seconds have counted
    } cases[] = {{0, 1}, {1, 3}, {2, 5}, {5, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay);
        LevelSettings settings = field->getLevelLoader().getSettings();
        settings.goldGrowUnit = 10;
        settings.goldGrowDelay = c.delay;
        settings.redStoneGrowUnit = 1;
        settings.redStoneGrowDelay = c.delay;
        field->getLevelLoader().setSettings(settings);
        purse.startLevel(0, 0);
        EXPECT_EQ(blocksToIncome(purse, &Purse::getMoney), c.blocks);
        purse.startLevel(0, 0);
        EXPECT_EQ(blocksToIncome(purse, &Purse::getRedStone), c.blocks);
        // Part of the way into the next delay, then a new level.
        for (int block = 0; block < c.delay; ++block) {
            purse.growResources(Battlefield::kHalfSecond);
        }
        purse.startLevel(250, 7);
        EXPECT_EQ(purse.getMoney(), 250);
        EXPECT_EQ(purse.getRedStone(), 7);
        EXPECT_EQ(BattleHud::moneyCounter().getTarget(), 250);
        EXPECT_EQ(BattleHud::redStoneCounter().getTarget(), 7);
        EXPECT_FLOAT_EQ(purse.getGoldClock(), 0.0f);
        EXPECT_FLOAT_EQ(purse.getRedStoneClock(), 0.0f);
        EXPECT_EQ(blocksToIncome(purse, &Purse::getMoney), c.blocks) << "a full delay after the start";
        EXPECT_EQ(purse.getMoney(), 260);
    }
}

// A panel on the heads-up layer, put there before the display, holds widgets of the same names as the
// interface's: the purse works on the display's widgets alone.
TEST_F(PurseTest, TheCrystalsWorkOnTheDisplaysOwnWidgetsNotOnNamesakesOnTheLayer) {
    gameSettings().crystals_convert2_money_src = 5;
    gameSettings().crystals_convert2_money_target = 400;
    for (const char* file : {"logo/crystals_convert_money.TMD", "logo/crystals_convert_redstone.TMD"}) {
        writeTMD(file, "<begin=Root>\nname=convert\n" + bmLabel("crystals") + bmLabel("money") + "<end>\n");
    }
    writeTMD(Purse::kCrystalDropFile, "<begin=Root>\nname=crystal\n<end>\n");
    const auto widgets = [](float crystalsX, float crystalsY) {
        return std::string("<begin=Group>\nname=") + BattleHud::kMoneyConvertButton + "\n<end>\n" +
               "<begin=Group>\nname=" + BattleHud::kRedStoneConvertButton + "\n<end>\n" +
               "<begin=Group>\nname=" + BattleHud::kMoneyButton + "\n<end>\n" +
               "<begin=UILabelTTF>\nname=" + BattleHud::kCrystalsLabel +
               "\ntext=0\nfont_name=interface\nfont_size=12\nsrc_x=" + std::to_string(crystalsX) +
               "\nsrc_y=" + std::to_string(crystalsY) + "\n<end>\n";
    };
    writeTMD("decoy.TMD", "<begin=Root>\nname=decoy\n" + widgets(20.0f, 20.0f) + "<end>\n");
    root.write(BattleHud::kInterfaceFile, "<begin=Root>\nname=ui\n" + widgets(700.0f, 450.0f) + "<end>\n");

    HeldBattlefield field;
    GK::Object* decoy = GK::createObjectFromFile("decoy.TMD", 0);
    ASSERT_NE(decoy, nullptr);
    field->getLayer(Battlefield::kLayerHud)->addChild(decoy);
    field->loadBattleFieldUI();
    GK::Object* ui = field->getHeadsUp().getWidgets().interface;
    ASSERT_NE(ui, nullptr);

    struct Case {
        int kind;
        const char* button;
    } cases[] = {{Purse::kConvertMoney, BattleHud::kMoneyConvertButton},
                 {Purse::kConvertRedStone, BattleHud::kRedStoneConvertButton}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        field->onCrystalsConvert(c.kind);
        EXPECT_NE(ui->findObjectByName(c.button, 1)->getChildByTag(Purse::kConvertPanelTag), nullptr);
        EXPECT_EQ(decoy->findObjectByName(c.button, 1)->getChildByTag(Purse::kConvertPanelTag), nullptr);
        field->onCrystalsConvert(-1);
    }

    ASSERT_TRUE(field->showCrystalDrop(3, 100.0f, 100.0f));
    GK::Object* drop = GK::Object::getObjectById(field->getPurse().getCrystalDrops()[0].objectId);
    ASSERT_NE(drop, nullptr);
    drop->retain();
    ASSERT_TRUE(field->pickUpCrystal(100.0f, 100.0f, 10.0f));
    ge::GEActionManager* actions = ge::GEDirector::sharedDirector()->getActionManager();
    actions->update(0.0f);
    actions->update(0.25f);
    EXPECT_NEAR(drop->getPositionX(), 400.0f, 0.5f) << "half way to the display's crystals at (700, 450)";
    EXPECT_NEAR(drop->getPositionY(), 275.0f, 0.5f);
    drop->release();
    EXPECT_EQ(PlayerInfo::getInstance()->getCrystals(), 33);
}

} // namespace
