// Level loading: the level file's keys and defaults, the parts it builds, the steps that fail it, and
// the battle scene that starts from the map's selection.
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "battle/LevelLoader.h"
#include "battle/MissionEnd.h"
#include "battle/Purse.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "Expression.h"
#include "GameTestData.h"
#include "LevelTestData.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "RecordingGameScene.h"
#include "TMDDescribe.h"
#include "app/Game.h"
#include "app/SystemEventIds.h"
#include "base/GEAutoreleasePool.h"
#include "world/BlockGrid.h"
#include "world/GameObj.h"
#include "data/Achievement.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "scene/GameScene.h"
#include "units/Farmer.h"
#include "units/Hero.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::arrange;

namespace {

using gametest::CDText;

// Loads level files into a Battlefield without a running battle scene. SetUp writes the parts
// under the name "t", the same name the tests pass to leveltest::levelFile, and fills GameLib,
// because a load needs the hero table. Each test then writes its own level file beside the parts
// and calls loadLevel on it.
class BattlefieldLevelTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        leveltest::writeLevelParts(
            [this](const std::string& path, const std::string& bytes) { root.write(path, bytes); }, "t");
        root.write("cfg/game.data", gametest::defaultGameData().str());
        ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data"));
    }
    // The caches are emptied because the tests write different content under the same paths, and a
    // cached description would carry over into the next test. The pool is popped before the base
    // fixture is torn down.
    void TearDown() override {
        GK::clearCDCache();
        GK::TMD::clearCache(1);
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    // Returns the path to hand to loadLevel. The file name matters: getLevelFileName reports it,
    // and "the_end.level" changes how the level is set up.
    std::string writeLevel(const CDText& level, const std::string& name = "t.level") {
        return root.write("gate/campaign/" + name, level.str());
    }
    battletest::ResourceRoot root;
};

TEST_F(BattlefieldLevelTest, ALevelLoadsItsKeysWithDefaultsAndBuildsItsParts) {
    // Both indices count from 0 and the level name counts from 1, so gate 2 and sub-gate 0 give
    // "3-1" below.
    GameLib::getInstance()->currentGate = 2;
    GameLib::getInstance()->currentSubGate = 0;
    battletest::HeldBattlefield field;
    const std::string path = writeLevel(leveltest::levelFile("t"));
    // Camp counts are static and outlive a battlefield. The false 4 and 9 show that the load
    // resets them before the hero adds itself, which leaves 1 and 0.
    Farmer::setCampCount(kCampPlayer, 4);
    Farmer::setCampCount(kCampEnemy, 9);
    ASSERT_TRUE(field->loadLevel(path));

    EXPECT_EQ(field->getLevelLoader().getKeys().name, "t");
    EXPECT_EQ(Farmer::getCampCount(kCampPlayer), 1) << "the hero alone: no units are left from an earlier level";
    EXPECT_EQ(Farmer::getCampCount(kCampEnemy), 0);
    EXPECT_EQ(field->getLevelLoader().getLevelFileName(), "t.level");
    EXPECT_EQ(field->getLevelLoader().getKeys().next, "gate/campaign/next.level");
    // The value is turned over against a height of 480: 480 - 100 = 380.
    EXPECT_FLOAT_EQ(field->getLevelLoader().getKeys().nextMapY, 380.0f) << "next_map_y 100 is stored from the top";
    const LevelSettings& s = field->getLevelLoader().getSettings();
    EXPECT_EQ(s.goldGrowUnit, 10);
    EXPECT_EQ(s.starLevel2, 2000);
    EXPECT_EQ(s.lootCrystalsRatio, 0);
    EXPECT_FALSE(s.hideUi);
    EXPECT_FALSE(s.arenaModel);
    EXPECT_EQ(s.neutralMax, 0);
    // These zeros, the visible HUD and the neutral maximum of 0 are the values that the second
    // load below changes through its optional keys.
    EXPECT_EQ(field->getPurse().getMoney(), 0);
    EXPECT_EQ(field->getPurse().getRedStone(), 0);
    std::string levelName;
    ASSERT_TRUE(GK::evaluateString("(CURRENT_LEVEL_NAME)", &levelName));
    EXPECT_EQ(levelName, "3-1");

    ASSERT_NE(field->getLevelLoader().getBackgroundSprite(), nullptr);
    EXPECT_EQ(field->getLevelLoader().getBackgroundSprite()->getZOrder(), 0);
    ASSERT_NE(field->getLevelLoader().getSceneObject(), nullptr);
    EXPECT_EQ(field->getLayer(Battlefield::kLayerSky)->getChildrenCount(), 1u);
    ASSERT_NE(field->getLevelLoader().getBlockGrid(), nullptr);
    EXPECT_EQ(field->getLevelLoader().getBlockGrid()->getRows(), 20);
    ASSERT_NE(field->getMissionEnd().getFailurePanel(), nullptr);
    EXPECT_FALSE(field->getMissionEnd().getFailurePanel()->isVisible());
    EXPECT_EQ(field->getMissionEnd().getFailurePanel()->getZOrder(), MissionEnd::kPanelZ);
    // Index 9 is the last of the ten results, so a panel that was bound only in part would show
    // here.
    ASSERT_NE(field->getMissionEnd().getResultLabel(9), nullptr);
    EXPECT_TRUE(field->getLayer(Battlefield::kLayerHud)->isVisible());
    EXPECT_TRUE(Battlefield::isOperationsAllowed());
    // The battlefield gives only the hero's id. The object is looked up in the manager, and the
    // cast yields null both for an unknown id and for an object that is not a Hero.
    auto* hero = dynamic_cast<Hero*>(GameObjManager::getInstance()->find(field->getHeroId()));
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(field->getFieldIndex().contains(hero));
    EXPECT_TRUE(hero->getNode()->isVisible());

    // The result labels follow their rolling numbers, also while paused.
    field->getMissionEnd().getResultCounters()[0].setTarget(3);
    // The second argument is false, so the battle pauses without its pause panel. The two updates
    // of 0.1 seconds must still roll the first result from 0 to 3.
    field->setPaused(true, false, false);
    field->update(0.1f);
    field->update(0.1f);
    EXPECT_EQ(field->getMissionEnd().getResultCounters()[0].getShown(), 3);

    // Optional keys given, empty scenes, a closing level.
    CDText level = leveltest::levelFile("t");
    // An empty scene key means that the level has no such scene, and the load succeeds. This
    // differs from naming a file that does not exist, which fails the load in the next test.
    for (auto key : {"scene", "sky_scene"}) {
        level.set(key, "");
    }
    for (auto entry : std::vector<std::pair<const char*, const char*>>{{"start_money", "250"},
                                                                       {"start_red_stone", "7"},
                                                                       {"hide_ui", "true"},
                                                                       {"unallow_operate", "true"},
                                                                       {"loot_crystals_max", "5"},
                                                                       {"neutral_max", "4"}}) {
        level.set(entry.first, entry.second);
    }
    // The same battlefield loads again, so what the first level left must go: the sky layer falls
    // from one child to none, and the scene object becomes null.
    ASSERT_TRUE(field->loadLevel(writeLevel(level, "u.level")));
    EXPECT_EQ(field->getLevelLoader().getSceneObject(), nullptr);
    EXPECT_EQ(field->getLayer(Battlefield::kLayerSky)->getChildrenCount(), 0u);
    EXPECT_EQ(field->getPurse().getMoney(), 250);
    EXPECT_EQ(field->getPurse().getRedStone(), 7);
    EXPECT_EQ(field->getLevelLoader().getSettings().lootCrystalsMax, 5);
    EXPECT_EQ(field->getLevelLoader().getSettings().neutralMax, 4);
    EXPECT_FALSE(field->getLayer(Battlefield::kLayerHud)->isVisible());
    EXPECT_FALSE(Battlefield::isOperationsAllowed());
    // The pause set before this load is still on when the load begins, so the load itself has to
    // lift it.
    EXPECT_FALSE(field->getMissionEnd().isPaused()) << "a load leaves the battle playing";

    // The content is that of the first level. The file name alone makes this the closing level,
    // with hero and HUD hidden, operations off and the battle running on while paused.
    ASSERT_TRUE(field->loadLevel(writeLevel(leveltest::levelFile("t"), "the_end.level")));
    hero = dynamic_cast<Hero*>(GameObjManager::getInstance()->find(field->getHeroId()));
    ASSERT_NE(hero, nullptr);
    EXPECT_FALSE(hero->getNode()->isVisible()) << "the closing level hides the hero";
    EXPECT_FALSE(field->getLayer(Battlefield::kLayerHud)->isVisible());
    EXPECT_TRUE(field->isRunWhilePaused());
    EXPECT_FALSE(Battlefield::isOperationsAllowed());

    // A reload loads the same file again and clears the outcome. Without that, the completion
    // would still stand in the replayed level.
    field->missionCompleted();
    field->reloadLevel();
    EXPECT_FALSE(field->getMissionEnd().isMissionCompleted());
    EXPECT_EQ(field->getLevelLoader().getLevelFileName(), "the_end.level");
}

// Each case spoils one thing in a level that otherwise loads, so the failure and its logged error
// can come from that part alone.
TEST_F(BattlefieldLevelTest, EachBrokenPartFailsTheLoadWithItsError) {
    // A case edits the level's keys in place through change. The text in logged is searched for
    // within the error lines, so it need not be a whole line.
    struct Case {
        const char* name;
        std::function<void(CDText&)> change;
        const char* logged;
    } cases[] = {
        {"no get_gold_speed_factory", [](CDText& l) { l.remove("get_gold_speed_factory"); },
         "Cannot Find The Value:[get_gold_speed_factory]"},
        {"no hero_pos_y", [](CDText& l) { l.remove("hero_pos_y"); }, "Cannot Find The Value:[hero_pos_y]"},
        {"background missing", [](CDText& l) { l.set("background", "none.png"); },
         "Load battlefield background failed! gate/campaign/none.png"},
        {"scene missing", [](CDText& l) { l.set("scene", "none.gk"); }, "Load battlefield scene failed!"},
        {"sky scene missing", [](CDText& l) { l.set("sky_scene", "none.gk"); }, "Load battlefield sky scene failed!"},
        {"script with a node", [](CDText& l) { l.set("gate", "busy.plot"); }, "unknown plot node type [Wave]"},
        {"layout with an entry", [](CDText& l) { l.set("layout", "busy.layout"); },
         "Load battlefield build layout failed!"},
        {"block grid too short", [](CDText& l) { l.set("block", "short.block"); },
         "Load battlefield block grid failed!"},
        {"no score_7 label", [](CDText&) {}, "result label missing: score_7"},
    };
    // The spoiled parts lie beside the good ones and are used only when a case points its key at
    // them. The script holds a node type the loader does not know, the layout holds one entry, and
    // the grid is one byte short of 20 by 30 cells.
    root.write("gate/campaign/busy.plot", leveltest::compileTMD("<begin=Root>\n<begin=Wave>\n<end>\n<end>\n"));
    root.write("gate/campaign/busy.layout", "<begin=Layout>\n<begin=Entry>\ntype=0\n<end>\n<end>\n");
    root.write("gate/campaign/short.block", leveltest::blockBytes(20, 30).substr(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The completion panel is not named by a key of the level, so this case cannot use change.
        // Its name selects a panel written with 6 labels, which lacks score_7, instead of the full
        // 10.
        const bool labels = std::string(c.name) == "no score_7 label";
        root.write("logo/completed.TMD", leveltest::compileTMD(leveltest::completionPanel(labels ? 6 : 10)));
        // The panel is rewritten under the same path for each case. Without clearing the caches, a
        // load could still use the panel of the case before.
        GK::TMD::clearCache(1);
        GK::clearCDCache();
        CDText level = leveltest::levelFile("t");
        c.change(level);
        // A new battlefield for each case keeps the parts of an earlier load from hiding a
        // failure.
        battletest::HeldBattlefield field;
        gktest::LogCapture log;
        // The pointer difference is the case's index, so the files are broken_0.level to
        // broken_8.level and no case reads the level of another.
        EXPECT_FALSE(
            field->loadLevel(writeLevel(level, std::string("broken_") + std::to_string(&c - cases) + ".level")));
        // At least one match is asked for, since a failed load may log further errors.
        EXPECT_GE(log.countContaining("ERR", c.logged), 1u) << log.all();
    }
    battletest::HeldBattlefield field;
    EXPECT_FALSE(field->loadLevel("gate/campaign/none.level"));
}

// An unknown hero and an unreadable hero are treated differently: the first is replaced by hero 0
// and the load goes on, the second ends the load.
TEST_F(BattlefieldLevelTest, TheHeroStandsAtItsStartAtLevelOneAndAHeroThatDoesNotLoadFailsTheLoad) {
    battletest::HeldBattlefield field;
    const std::string path = writeLevel(leveltest::levelFile("t"));
    arrange()->selectedHero = 7;
    {
        // The inner scope ends this capture before the second one begins, so each counts only the
        // errors of its own load.
        gktest::LogCapture log;
        ASSERT_TRUE(field->loadLevel(path)) << log.all();
        EXPECT_EQ(log.countContaining("ERR", "selected hero 7 is not in the hero table"), 1u) << log.all();
    }
    auto* hero = dynamic_cast<Hero*>(GameObjManager::getInstance()->find(field->getHeroId()));
    ASSERT_NE(hero, nullptr) << "hero 0 takes the field";
    EXPECT_TRUE(field->getFieldIndex().contains(hero));
    EXPECT_FLOAT_EQ(hero->getPositionX(), 100.0f);
    EXPECT_FLOAT_EQ(hero->getPositionY(), 200.0f);
    EXPECT_EQ(hero->getLevel(), 1);
    EXPECT_EQ(field->getHeroLevel(), 1);
    EXPECT_EQ(hero->getLifeMax(), 200);
    // The experience needed to leave level 1 is held in the record of level 2, so the lookup is
    // one record ahead of the hero's level.
    EXPECT_EQ(hero->getNextLevelExp(), 100) << "record 2's threshold";
    EXPECT_EQ(hero->getWeaponSlot().getEntries().size(), 1u);
    EXPECT_EQ(Farmer::getCampCount(kCampPlayer), 1);

    // A hero whose description does not load stops the level: nothing stands without view or weapons.
    root.write("farmer/hero.gk", "not a description");
    // The first load has already read this description. Without clearing the cache, the second
    // load could take the good one and succeed.
    GK::TMD::clearCache(1);
    gktest::LogCapture log;
    EXPECT_FALSE(field->loadLevel(path));
    EXPECT_EQ(log.countContaining("ERR", "Load hero failed! farmer/hero.gk"), 1u) << log.all();
    // The hero of the first load is gone as well. After the failure the id is -1 and the camp
    // count is 0, so nothing refers to a hero that no longer exists.
    EXPECT_EQ(field->getHeroId(), -1);
    EXPECT_EQ(Farmer::getCampCount(kCampPlayer), 0);
}

// The battle scene starts from the map's selection through the "system" receiver and shows the level.
class BattleSceneTest : public testsupport::DirectorFixture {
protected:
    // The order matters: the game data must be installed before onInit reads it, and the selection
    // must be reset before the level's path is asked for, because that path decides where the
    // level is written.
    void SetUp() override {
        DirectorFixture::SetUp();
        gametest::registerRecordingScenes();
        // Registered after the recording scenes, so that the battle state creates the real
        // GameScene while other states keep their recording ones.
        Game::registerScene(Game::kStateBattle, GameScene::create);
        data.install();
        ASSERT_TRUE(game.onInit()) << game.getInitFailure();
        // The level of the first selection, with its parts in a folder beside it.
        GameLib::getInstance()->resetSelection();
        levelPath = GameLib::getInstance()->getCurrentLevelFile();
        ASSERT_EQ(levelPath, "gate/1-1.level");
        leveltest::writeLevelParts(
            [this](const std::string& path, const std::string& bytes) { data.writeEncoded(path, bytes); }, "1-1");
        data.writeEncoded(levelPath, leveltest::levelFileAboveParts("1-1").str());
        director->runWithScene(game.getCurrentScene()->getScene());
        frameAt(0.0);
    }
    // The director is purged while game and data still exist, since its running scene belongs to
    // the game. The flag records this for the base fixture's own teardown.
    void TearDown() override {
        director->purgeDirector();
        purged = true;
        DirectorFixture::TearDown();
    }
    // Returns what dispatchEvent returns. That is true even when the receiver starts no battle, as
    // the last test step shows, so a test must also look at the state.
    bool raise(int id) { return GK::dispatchEvent(-1, gametest::systemEvent(id)); }
    gametest::GameDataFolder data;
    Game game;
    std::string levelPath;
};

TEST_F(BattleSceneTest, TheSelectedLevelStartsTheBattleAndItsBackgroundIsDrawn) {
    EXPECT_TRUE(raise(SETID_START_GATE));
    ASSERT_EQ(game.getCurrentState(), Game::kStateBattle);
    EXPECT_EQ(NextLevelInfo::instance().levelPath, levelPath);
    Battlefield* field = Battlefield::current();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getLevelLoader().getKeys().name, "1-1");
    // Ninety frames at 30 per second make 3 seconds. The check for more than 1 second leaves room
    // for time that passes before the battlefield starts to step.
    for (int frame = 1; frame <= 90; ++frame) {
        frameAt(frame / 30.0);
    }
    EXPECT_GT(field->getBattleTime(), 1.0f) << "the battlefield steps every frame";
    EXPECT_TRUE(pixelNear(readPixel(400, 240), {20, 40, 200, 255}, 3));

    field->setPaused(true, false, true);
    EXPECT_TRUE(raise(SETID_RESUME_BATTLE));
    EXPECT_FALSE(field->getMissionEnd().isPaused()) << "event 20 resumes the battle";

    // No gate has this index, so the selection yields no level path. The event must then leave the
    // running battle in place, which the unchanged pointer proves.
    GameLib::getInstance()->currentGate = 99;
    gktest::LogCapture log;
    EXPECT_TRUE(raise(SETID_START_GATE));
    EXPECT_EQ(log.countContaining("ERR", "the selection names no level; no battle"), 1u) << log.all();
    EXPECT_EQ(Battlefield::current(), field) << "no new battle";
}

} // namespace
