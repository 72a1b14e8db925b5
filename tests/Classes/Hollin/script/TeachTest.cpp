// Tutorial steps on a loaded level: each kind ends on its own event through the game's callers, a done
// step runs its owner's trigger and resumes the level script, and the "system" events that show and
// remove the touch mask and begin a step.
#include "script/Teach.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "GameTestData.h"
#include "Group.h"
#include "ImageFixtures.h"
#include "LevelTestData.h"
#include "LogCapture.h"
#include "Object.h"
#include "TMDDescribe.h"
#include "app/SystemEvent.h"
#include "base/GEAutoreleasePool.h"
#include "battle/Battlefield.h"
#include "battle/LevelLoader.h"
#include "battle/MissionEnd.h"
#include "world/GameObj.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "battle/FieldIndex.h"
#include "hud/LayerMask.h"
#include "nodes/GEScene.h"
#include "script/Gate.h"
#include "units/Farmer.h"
#include "units/Hero.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using testsupport::arrange;

namespace {

using Params = std::map<std::string, std::string>;

// The battlefield with its per-frame tutorial check reachable.
class TutorialField : public Battlefield {
public:
    using Battlefield::checkTutorial;
};

// The description object that began a step; it records the triggers it is asked to run.
class Owner : public GK::Group {
public:
    bool runTrigger(const std::string& name) override {
        ran.push_back(name);
        return true;
    }
    std::vector<std::string> ran;
};

// The level hero with three weapons, so that the skills at slot positions 1 and 2 exist.
std::string heroWithThreeWeapons() {
    std::string text = leveltest::heroDescription();
    const std::string itemEnd = "multi_hurt=false\n<end>\n<end>\n<end>\n";
    size_t at = 0;
    while ((at = text.find("<begin=SlotItem>", at)) != std::string::npos) {
        const size_t end = text.find(itemEnd, at) + itemEnd.size();
        const std::string item = text.substr(at, end - at);
        text.insert(end, item + item);
        at = end + 2 * item.size();
    }
    return text;
}

class TeachTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        const auto write = [this](const std::string& path, const std::string& bytes) { root.write(path, bytes); };
        leveltest::writeLevelParts(write, "t");
        write("farmer/hero.gk", leveltest::compileTMD(heroWithThreeWeapons()));
        write("gate/campaign/t.level", leveltest::levelFile("t").str());
        root.write("cfg/game.data", gametest::defaultGameData().str());
        ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data"));
        arrange()->selectedHero = 0;
        scene = ge::GEScene::create();
        director->runWithScene(scene);
        frameAt(0.0);
        SystemEvent::getInstance()->registerReceiver("system");
    }
    void TearDown() override {
        SystemEvent::getInstance()->unregisterReceiver();
        GK::clearCDCache();
        GK::TMD::clearCache(1);
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }

    // A new field with the test level loaded; its script is empty and running.
    void loadLevel(battletest::HeldBattlefield& field) {
        ASSERT_TRUE(field->loadLevel("gate/campaign/t.level"));
        ASSERT_NE(field->getLevelLoader().getGate(), nullptr);
        hero = field->getHero();
        ASSERT_NE(hero, nullptr);
    }
    // A unit of the camp at the point, on the field.
    Farmer* unitAt(Battlefield* field, int camp, float x, float y) {
        auto* unit = new Farmer(camp);
        unit->setPosition(x, y);
        field->addObject(unit);
        return unit;
    }
    static bool raise(int id, Params properties = {}, int sender = -1) {
        return GK::dispatchEvent(sender, gametest::systemEvent(id, std::move(properties)));
    }

    battletest::ResourceRoot root;
    ge::GEScene* scene = nullptr;
    Hero* hero = nullptr;
};

TEST_F(TeachTest, EachKindEndsOnItsOwnEventAndThenRunsItsOwnersTriggerAndResumesTheScript) {
    auto* tutorial = new TutorialField();
    battletest::HeldBattlefield field(tutorial);
    loadLevel(field);
    Teach* teach = Teach::getInstance();
    Gate* gate = field->getLevelLoader().getGate();
    ASSERT_EQ(hero->getWeaponSlot().getEntries().size(), 3u);
    hero->setPosition(100.0f, 200.0f);

    // Each row: the step, what must not end it, then what ends it.
    struct Row {
        const char* name;
        Params params;
        std::function<void()> notYet;
        std::function<void()> done;
    };
    std::vector<Farmer*> enemies;
    Farmer* bystander = nullptr;
    const std::vector<Row> rows = {
        {"hero at a point, r 0: offsets truncated to zero",
         {{"teach_type", "1"}, {"x", "103"}, {"y", "200"}, {"r", "0"}},
         [&] {
             hero->setPosition(101.5f, 200.0f); // dx -1
             tutorial->checkTutorial();
             hero->setPosition(103.0f, 201.0f); // dy 1
             tutorial->checkTutorial();
         },
         [&] {
             hero->setPosition(103.9f, 200.7f);
             tutorial->checkTutorial();
         }},
        {"first skill", {{"teach_type", "2"}}, [&] { hero->useSkill(2); }, [&] { hero->useSkill(1); }},
        {"second skill", {{"teach_type", "3"}}, [&] { hero->useSkill(1); }, [&] { hero->useSkill(2); }},
        {"units at a point, farmer_cnt 0: still one unit needed",
         {{"teach_type", "6"}, {"x", "400"}, {"y", "300"}, {"r", "10"}, {"farmer_cnt", "0"}},
         [&] {
             hero->setPosition(400.0f, 300.0f);                           // the hero is no unit
             bystander = unitAt(field.get(), kCampEnemy, 401.0f, 301.0f); // nor is an enemy
             unitAt(field.get(), kCampPlayer, 411.0f, 300.0f);            // outside
             tutorial->checkTutorial();
         },
         [&] {
             unitAt(field.get(), kCampPlayer, 405.0f, 306.0f);
             tutorial->checkTutorial();
             bystander->setLife(0); // no enemy lives in the rows below
         }},
        {"an enemy of the kind near the hero or the point; another kind, a friend or a dead one does not count",
         {{"teach_type", "11"}, {"farmer_file", "farmer/ram.tmd"}, {"r", "50"}, {"x", "600"}, {"y", "100"}},
         [&] {
             hero->setPosition(100.0f, 200.0f);
             unitAt(field.get(), kCampEnemy, 120.0f, 200.0f)->setTypeName("goblin.tmd");
             unitAt(field.get(), kCampPlayer, 110.0f, 200.0f)->setTypeName("ram.tmd");
             Farmer* dead = unitAt(field.get(), kCampEnemy, 600.0f, 100.0f);
             dead->setTypeName("ram.tmd");
             dead->setLife(0);
             unitAt(field.get(), kCampEnemy, 155.0f, 200.0f)->setTypeName("ram.tmd"); // 55 from the hero
             tutorial->checkTutorial();
         },
         [&] {
             hero->setPosition(110.0f, 200.0f); // the hero steps towards it: 45
             tutorial->checkTutorial();
             for (GameObj* object : field->getFieldIndex().getObjects()) {
                 if (auto* unit = dynamic_cast<Farmer*>(object); unit != nullptr && unit != hero) {
                     unit->setLife(0); // no enemy lives in the rows below
                 }
             }
         }},
        {"an enemy of the kind at the point, the hero far",
         {{"teach_type", "11"}, {"farmer_file", "ram.tmd"}, {"r", "50"}, {"x", "600"}, {"y", "100"}},
         [&] {
             enemies = {unitAt(field.get(), kCampEnemy, 660.0f, 100.0f)};
             enemies[0]->setTypeName("ram.tmd");
             tutorial->checkTutorial();
         },
         [&] {
             enemies[0]->setPosition(640.0f, 110.0f);
             tutorial->checkTutorial();
             enemies[0]->setLife(0);
         }},
        {"an enemy of the kind that falls before it comes near: nothing is left to wait for",
         {{"teach_type", "11"}, {"farmer_file", "ram.tmd"}, {"r", "50"}, {"x", "600"}, {"y", "100"}},
         [&] {
             enemies = {unitAt(field.get(), kCampEnemy, 700.0f, 100.0f),
                        unitAt(field.get(), kCampEnemy, 710.0f, 100.0f)};
             enemies[0]->setTypeName("ram.tmd");
             enemies[1]->setTypeName("ram.tmd");
             enemies[0]->setLife(0);
             tutorial->checkTutorial(); // one of the kind still lives, far from the point
         },
         [&] {
             enemies[1]->setLife(0);
             tutorial->checkTutorial();
         }},
        {"tower placed", {{"teach_type", "8"}}, [] {}, [&] { teach->check(nullptr); }},
        {"three enemy deaths; the player's do not count",
         {{"teach_type", "9"}, {"kill_enemy_cnt", "3"}},
         [&] {
             for (int camp : {kCampEnemy, kCampPlayer, kCampEnemy, kCampPlayer, kCampNeutral}) {
                 unitAt(field.get(), camp, 50.0f, 50.0f)->setLife(0);
             }
         },
         [&] { unitAt(field.get(), kCampEnemy, 50.0f, 50.0f)->setLife(0); }},
        {"no enemy left; an enemy hero is no enemy unit",
         {{"teach_type", "9"}, {"kill_enemy_cnt", "-1"}},
         [&] {
             auto* enemyHero = new Hero();
             enemyHero->setCamp(kCampEnemy);
             field->addObject(enemyHero);
             enemies = {unitAt(field.get(), kCampEnemy, 60.0f, 60.0f), unitAt(field.get(), kCampEnemy, 70.0f, 60.0f)};
             enemies[0]->setLife(0);
             unitAt(field.get(), kCampPlayer, 80.0f, 60.0f)->setLife(0);
         },
         [&] { enemies[1]->setLife(0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* owner = new Owner();
        ASSERT_TRUE(teach->beginTeach(owner->getObjectId(), row.params));
        EXPECT_TRUE(gate->isStopped()) << "the script waits for the step";
        row.notYet();
        EXPECT_TRUE(teach->isTeaching());
        EXPECT_TRUE(owner->ran.empty());
        row.done();
        EXPECT_FALSE(teach->isTeaching());
        EXPECT_EQ(owner->ran, std::vector<std::string>{"teach_finished"});
        EXPECT_EQ(teach->getOwnerId(), -1);
        EXPECT_FALSE(gate->isStopped()) << "the script goes on";
        row.done();
        EXPECT_EQ(owner->ran.size(), 1u) << "a done step ends once";
        owner->release();
    }
    EXPECT_EQ(teach->getKillCount(), 0) << "the counter starts over after its step";
    EXPECT_FALSE(teach->isType1() || teach->isType2or3() || teach->isType4or5() || teach->isType6() ||
                 teach->isType7() || teach->isType8() || teach->isType9());

    // A new step replaces the waiting one, kill counter included; an owner that has gone is skipped.
    auto* gone = new Owner();
    ASSERT_TRUE(teach->beginTeach(-1, {{"teach_type", "9"}, {"kill_enemy_cnt", "2"}}));
    unitAt(field.get(), kCampEnemy, 50.0f, 50.0f)->setLife(0);
    EXPECT_EQ(teach->getKillCount(), 1);
    ASSERT_TRUE(teach->beginTeach(gone->getObjectId(), {{"teach_type", "9"}, {"kill_enemy_cnt", "2"}}));
    EXPECT_EQ(teach->getKillCount(), 0);
    EXPECT_EQ(teach->getOwnerId(), gone->getObjectId());
    gone->release();
    unitAt(field.get(), kCampEnemy, 50.0f, 50.0f)->setLife(0);
    EXPECT_TRUE(teach->isTeaching());
    unitAt(field.get(), kCampEnemy, 50.0f, 50.0f)->setLife(0);
    EXPECT_FALSE(teach->isTeaching());
    EXPECT_FALSE(gate->isStopped());

    // An invalid kind is refused and logged: no step begins, the script runs on, a waiting step stays.
    for (const Params& params : {Params{{"teach_type", "12"}}, Params{{"teach_type", "0"}}, Params{}}) {
        gktest::LogCapture log;
        EXPECT_FALSE(teach->beginTeach(-1, params));
        EXPECT_EQ(log.countContaining("ERR", "invalid begin teach pararm, teach type"), 1u) << log.all();
        EXPECT_FALSE(teach->isTeaching());
        EXPECT_FALSE(gate->isStopped());
    }
    ASSERT_TRUE(teach->beginTeach(-1, {{"teach_type", "8"}}));
    EXPECT_FALSE(teach->beginTeach(-1, {{"teach_type", "10"}}));
    EXPECT_TRUE(teach->isType8());
    {
        gktest::LogCapture log;
        EXPECT_EQ(teach->getValueByKey("population"), "");
        EXPECT_EQ(log.countContaining("ERR", "getValueByKey get key population failed"), 1u) << log.all();
    }

    // The mission's end stops the script for good: the step's end does not start it again.
    field->missionCompleted();
    teach->check(nullptr);
    EXPECT_FALSE(teach->isTeaching());
    EXPECT_TRUE(gate->isStopped());

    // A level load starts without a waiting step: the step is the last level's.
    ASSERT_TRUE(teach->beginTeach(-1, {{"teach_type", "1"}, {"x", "0"}, {"y", "0"}, {"r", "1"}}));
    loadLevel(field);
    teach = Teach::getInstance();
    EXPECT_FALSE(teach->isTeaching());
    EXPECT_EQ(teach->getType(), Teach::kNone);
    EXPECT_FALSE(field->getLevelLoader().getGate()->isStopped());
}

// A step for no living enemy begun when none lives sees no death that would end it, and the script it
// stops sends no more enemies: the battle's per-frame check ends it. With an enemy alive it waits.
TEST_F(TeachTest, AStepForNoLivingEnemyBegunWhenNoneLivesEndsAtTheNextFrame) {
    auto* tutorial = new TutorialField();
    battletest::HeldBattlefield field(tutorial);
    loadLevel(field);
    Teach* teach = Teach::getInstance();
    Gate* gate = field->getLevelLoader().getGate();
    auto* owner = new Owner();

    Farmer* enemy = unitAt(field.get(), kCampEnemy, 60.0f, 60.0f);
    ASSERT_TRUE(teach->beginTeach(owner->getObjectId(), {{"teach_type", "9"}, {"kill_enemy_cnt", "-1"}}));
    tutorial->checkTutorial();
    EXPECT_TRUE(teach->isTeaching()) << "an enemy lives";
    enemy->setLife(0);
    EXPECT_FALSE(teach->isTeaching()) << "its death ends the step";

    ASSERT_TRUE(teach->beginTeach(owner->getObjectId(), {{"teach_type", "9"}, {"kill_enemy_cnt", "-1"}}));
    ASSERT_TRUE(gate->isStopped());
    tutorial->checkTutorial();
    EXPECT_FALSE(teach->isTeaching()) << "no enemy lives when the step begins";
    EXPECT_EQ(owner->ran, (std::vector<std::string>{"teach_finished", "teach_finished"}));
    EXPECT_FALSE(gate->isStopped());
    owner->release();
}

// A mask: opaque except a window at the bottom right.
std::string maskPng() {
    std::vector<uint8_t> rgba(800 * 480 * 4, 255);
    for (int row = 400; row < 480; ++row) {
        for (int column = 700; column < 800; ++column) {
            rgba[(row * 800 + column) * 4 + 3] = 0;
        }
    }
    return imagefixtures::encodeRgbaPng(800, 480, rgba);
}

TEST_F(TeachTest, SystemEventsShowAndRemoveTheMaskAndBeginAStepOwnedByTheRaisingActionsObject) {
    battletest::HeldBattlefield field;
    loadLevel(field);
    root.write("tutorial/m.png", maskPng());
    Gate* gate = field->getLevelLoader().getGate();

    // The mask on the battle's effects layer, under the lessons' hints (z 10000) there and the panels
    // over that layer, the battle paused with its HUD left alone, the script stopped.
    EXPECT_TRUE(raise(
        80, {{"filename", "tutorial/m.png"}, {"pause_game", "true"}, {"pause_hide_ui", "false"}, {"pause_gate", "1"}}));
    ge::GENode* effects = field->getLayer(Battlefield::kLayerEffects);
    auto* mask = dynamic_cast<LayerMask*>(effects->getChildByTag(8080));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(scene->getChildByTag(8080), nullptr);
    EXPECT_EQ(mask->getZOrder(), 9000);
    EXPECT_EQ(mask->getAnchorPoint().x, 0.0f);
    EXPECT_EQ(mask->getAnchorPoint().y, 0.0f);
    EXPECT_TRUE(mask->blocksPoint(100.0f, 100.0f));
    EXPECT_TRUE(field->getMissionEnd().isPaused());
    EXPECT_TRUE(gate->isStopped());

    // Each key acts only when given: no file adds no mask, no "pause_gate" leaves the script alone.
    const unsigned shown = effects->getChildrenCount();
    gate->setStopped(false);
    EXPECT_TRUE(raise(SETID_SHOW_LAYER_MASK, {{"pause_game", "false"}}));
    EXPECT_FALSE(field->getMissionEnd().isPaused());
    EXPECT_FALSE(gate->isStopped());
    EXPECT_EQ(effects->getChildrenCount(), shown);
    {
        gktest::LogCapture log;
        EXPECT_TRUE(raise(SETID_SHOW_LAYER_MASK, {{"filename", "tutorial/none.png"}}));
        EXPECT_EQ(log.countContaining("ERR", "tutorial/none.png"), 1u) << log.all();
        EXPECT_EQ(log.countContaining("INF", "Show layer mask tutorial/none.png!"), 1u) << log.all();
    }
    EXPECT_EQ(effects->getChildrenCount(), shown);

    // 81 takes the mask away, and only a mask: another child with its tag stays.
    EXPECT_TRUE(raise(SETID_REMOVE_LAYER_MASK));
    EXPECT_EQ(effects->getChildByTag(8080), nullptr);
    EXPECT_TRUE(raise(SETID_REMOVE_LAYER_MASK)) << "nothing to remove";
    ge::GENode* other = ge::GENode::create();
    effects->addChild(other, 0, 8080);
    EXPECT_TRUE(raise(SETID_REMOVE_LAYER_MASK));
    EXPECT_EQ(effects->getChildByTag(8080), other);
    other->removeFromParentAndCleanup(true);

    // 82: the owner is the object whose action group holds the raising action; else -1.
    auto* owner = new gametest::TypedObject("Group");
    auto* group = new gametest::TypedObject("ActionGroup");
    auto* action = new gametest::TypedObject("Action");
    auto* loose = new gametest::TypedObject("Action");
    owner->addChild(group);
    group->addChild(action);
    owner->addChild(loose);
    scene->addChild(owner);
    Teach* teach = Teach::getInstance();
    struct Case {
        const char* name;
        int sender;
        int owner;
    } cases[] = {{"action in a group", action->getObjectId(), owner->getObjectId()},
                 {"action outside a group", loose->getObjectId(), -1},
                 {"no action", owner->getObjectId(), -1},
                 {"no sender", -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gktest::LogCapture log;
        EXPECT_TRUE(raise(SETID_START_TEACH, {{"teach_type", "6"}, {"farmer_cnt", "2"}}, c.sender));
        EXPECT_EQ(log.countContaining("INF", "Start teach 6!"), 1u) << log.all();
        EXPECT_EQ(teach->getOwnerId(), c.owner);
        EXPECT_TRUE(teach->isType6());
        EXPECT_EQ(teach->getValueByKey("farmer_cnt"), "2");
    }
    EXPECT_TRUE(gate->isStopped());
    gate->setStopped(false);
    teach->reset();
    {
        gktest::LogCapture log;
        EXPECT_FALSE(raise(SETID_START_TEACH, {{"teach_type", "12"}})) << "a refused step";
        EXPECT_EQ(log.countContaining("INF", "Start teach 12!"), 1u) << log.all();
    }
    EXPECT_FALSE(teach->isTeaching());
    EXPECT_FALSE(gate->isStopped());
}

} // namespace
