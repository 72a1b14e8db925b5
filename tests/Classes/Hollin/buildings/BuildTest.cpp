/*
 * Takes buildings through their whole life: loading from a text description, making units, paying
 * income, breaking under hits, running repair, population and upgrade clocks, falling, and being
 * found under a tap. Most tests write a description, let place() put the loaded building on a held
 * battlefield and in the BuildMgr list, then move time on. Production and income advance through
 * the building's own update(), clocks and actions through the scheduler in run(). Results are read
 * from the building, the purse, the heads-up layer or drawn pixels. Settings and the description
 * cache outlive a test, so the fixture resets both, and loops that rewrite one file name with new
 * text empty the cache themselves.
 */
#include "buildings/Build.h"

#include "DirectorFixture.h"
#include "Group.h"
#include "ImageFixtures.h"
#include "BuildTestData.h"
#include "LevelTestData.h"
#include "LogCapture.h"
#include "NoticeTestSupport.h"
#include "Object.h"
#include "app/LanguageText.h"
#include "base/GEAutoreleasePool.h"
#include "battle/BattleHud.h"
#include "battle/FieldIndex.h"
#include "battle/LevelLoader.h"
#include "world/MarchPath.h"
#include "battle/MissionEnd.h"
#include "battle/Purse.h"
#include "buildings/BuildClock.h"
#include "buildings/BuildMgr.h"
#include "data/Achievement.h"
#include "data/Restrain.h"
#include "hud/GameTips.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "nodes/GEScheduler.h"
#include "script/Teach.h"
#include "units/AI.h"
#include "units/Farmer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using battletest::HeldBattlefield;
using buildtest::buildText;
using buildtest::writeBuild;

// One message as the recorders below log it: who got it and its id.
std::string received(const char* who, int msgId) {
    // The id is written in decimal, so received("self", 7) gives "self:7". Logged and expected
    // entries both go through here, so whole logs can be compared as vectors.
    return std::string(who) + ":" + std::to_string(msgId);
}

// A game object without life that records the messages it gets (a build site, a stand-in unit).
class Recorder : public battletest::PlainObj {
public:
    // Neither pointer is owned: the log must outlive the recorder, and the name is kept as a bare
    // pointer, which suits the string literals passed here.
    Recorder(std::vector<std::string>* log, const char* name) : m_log(log), m_name(name) {}
    int onMessage(const GameObjMessage* message) override {
        // Several recorders and a RecordingBuild may share one log, so the order of its entries is
        // the order of arrival across the different receivers.
        m_log->push_back(received(m_name, message->msgId));
        return 0;
    }

private:
    std::vector<std::string>* m_log;
    const char* m_name;
};

// A building that records the messages it sends itself.
class RecordingBuild : public Build {
public:
    explicit RecordingBuild(std::vector<std::string>* log) : m_log(log) {}
    int onMessage(const GameObjMessage* message) override {
        // Only messages whose sender is the building itself are logged. Hits and messages from
        // other objects pass through unlogged, which keeps the expected list in the fall test
        // short.
        if (message->senderId == getId()) {
            m_log->push_back(received("self", message->msgId));
        }
        // Handled after logging: a message sent to others while this one is handled lands behind
        // it in the shared log. The real handling has to run, since the fall under test depends on
        // it.
        return Build::onMessage(message);
    }

private:
    std::vector<std::string>* m_log;
};

// Fixture that gives a test known settings, the files buildings load from, and helpers to place
// buildings and pass time. The settings are global, so they are copied on the way in and put back
// on the way out.
class BuildTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        // Copied before the first change below; a later copy would carry the test values into
        // TearDown and on into the next test.
        m_saved = gameSettings();
        // These values enter the expected numbers: with a minimum damage of 1, a hit that the
        // defence would swallow still takes one life point.
        gameSettings().min_damage = 1;
        gameSettings().extend_enmity = 1.0f;
        gameSettings().build_clock_offset_x = 0.0f;
        gameSettings().build_clock_offset_y = 0.0f;
        buildtest::writeBuildFiles(root);
        root.write("ui/under_green.png", imagefixtures::encodeSolidPng(4, 4, 0, 200, 0));
        root.write("ui/under_yellow.png", imagefixtures::encodeSolidPng(4, 4, 200, 200, 0));
    }
    void TearDown() override {
        gameSettings() = m_saved;
        // Descriptions are cached beyond a single load. Without this, a later test that writes
        // another text under the same name could get the earlier one.
        GK::clearCDCache();
        // Popped before the base class tears down, so that autoreleased nodes go while what the
        // fixture set up is still there.
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }

    // A building of `text` at (200, 200) with its put point there and its rally point at (300, 200),
    // on the field and in the manager's list; null when it does not load.
    template <class T = Build> T* place(Battlefield* field, const std::string& name, const gametest::CDText& text) {
        auto* building = new T();
        // The building is deleted here only when init fails, before the field or the manager has
        // seen it. After success the tests leave deletion to the field, so callers check for null
        // and do not delete.
        if (!building->init(writeBuild(root, name, text))) {
            delete building;
            return nullptr;
        }
        building->setPosition(200.0f, 200.0f);
        building->setPutPoint(200.0f, 200.0f);
        building->setRallyPoint(ge::GEPoint(300.0f, 200.0f));
        field->addObject(building);
        BuildMgr::getInstance()->addBuild(building);
        return building;
    }
    RecordingBuild* placeRecording(Battlefield* field, std::vector<std::string>* log) {
        auto* building = new RecordingBuild(log);
        // Unlike place(), this reports a failed load but still returns the building, and it sets
        // no position, put point or rally point. It serves the message order check, which needs
        // none of them.
        EXPECT_TRUE(building->init(writeBuild(root, "recorded", buildText())));
        field->addObject(building);
        BuildMgr::getInstance()->addBuild(building);
        return building;
    }
    // Runs the scheduler (clocks, their ticks and every action) for `seconds` in steps of `step`, after
    // a frame of no time that starts what was scheduled since the last frame.
    static void run(float seconds, float step = 0.5f) {
        // The update with no time lets newly scheduled entries start, so the steps that follow
        // count in full for them.
        ge::GEDirector::sharedDirector()->getScheduler()->update(0.0f);
        // The small margin keeps rounding in the summed t from adding a step. run(3.5f) makes
        // exactly 7 steps of 0.5, with t going from 0 to 3.0; a time that is no multiple of the
        // step is rounded up to a whole one.
        for (float t = 0.0f; t < seconds - 1e-4f; t += step) {
            ge::GEDirector::sharedDirector()->getScheduler()->update(step);
        }
    }
    // Null both when the id is no longer registered and when it belongs to something other than a
    // Farmer, so tests also use it to ask whether a unit still exists.
    static Farmer* unit(int id) { return dynamic_cast<Farmer*>(GameObjManager::getInstance()->find(id)); }
    // The level-up table of the tests: barracks of levels 0 to 3, the last one with a special branch.
    void loadLevelups() {
        // Only the table is written here, not the level files it names. Tests rely on that: a
        // level whose file they leave unwritten is an upgrade that starts but cannot finish.
        root.write("build/test/levelup.build",
                   "<begin=Levelup>\n<begin=Row>\nbuild_type=build_warrior\nnormal_level_max=2\n"
                   "special_level_max=1\nspecial_level_filter=_s\nbuild_warrior_level1=build/test/barracks_1.cfg\n"
                   "build_warrior_level2=build/test/barracks_2.cfg\nbuild_warrior_level3=build/test/barracks_3.cfg\n"
                   "build_warrior_level3_s=build/test/barracks_3_s.cfg\n<end>\n<end>\n");
        // A fatal assertion inside a helper returns from the helper alone; the calling test goes
        // on after a failure here.
        ASSERT_TRUE(BuildMgr::getInstance()->loadcfg("build/test/levelup.build"));
    }

    battletest::ResourceRoot root;
    // The settings as they were before SetUp changed them. Tests may change further ones, such as
    // the picture paths of the pips, without restoring them.
    GameSettings m_saved;
};

// Loads one full description, one with optional keys left out, and then a table of damaged ones.
// Each failing entry must make init return false, and where a message is expected it must be
// logged exactly once.
TEST_F(BuildTest, DescriptionsSetTheBuildingAndMissingPartsFailWithTheirMessage) {
    HeldBattlefield field;
    {
        gametest::CDText text = buildText();
        text.set("factory_money", "5");
        text.set("be_attacked_off_y", "12");
        text.set("head_shoot_off_x", "3");
        Build building;
        ASSERT_TRUE(building.init(writeBuild(root, "barracks_0", text)));
        EXPECT_EQ(building.getKind(), kKindBuilding);
        EXPECT_EQ(building.getTypeName(), "barracks_0.cfg");
        EXPECT_EQ(building.getDescriptionPath(), "build/test/barracks_0.cfg");
        EXPECT_EQ(building.getLife(), 100);
        EXPECT_EQ(building.getLifeMax(), 100);
        EXPECT_EQ(building.getMaxPopulation(), 3);
        EXPECT_EQ(building.getDefaultPopulation(), 1);
        EXPECT_FLOAT_EQ(building.getPopulationUpgradeTime(), 4.0f);
        EXPECT_EQ(building.getGoldAmount(), 5);
        EXPECT_FLOAT_EQ(building.getBeAttackedOffsetY(), 12.0f);
        EXPECT_FLOAT_EQ(building.getHeadShootOffsetX(), 3.0f);
        EXPECT_EQ(building.getMenuFile(), "ui/arcmenu/barracks.gk");
        EXPECT_TRUE(building.isProduceBuild());
        EXPECT_FALSE(building.barHidesWhenIdle());
        EXPECT_NE(building.getDoorObjectId(), -1);
        EXPECT_EQ(building.getDamageState(), Build::kUndamaged);
        // The bar follows the building: y 80 plus a blood_bar_y of 30 gives the 110 checked next.
        building.setPosition(120.0f, 80.0f);
        EXPECT_FLOAT_EQ(building.getBloodBar().getPositionY(), 110.0f) << "the bar stands blood_bar_y higher";
    }
    {
        // Optional keys left out keep their defaults; a stronghold is kind 1.
        gametest::CDText text = buildText("build_stronghold");
        // With the keys removed, the defaults show: default population 0, upgrade and repair 10 s,
        // a repair tick of 2 s and a radius of 40. The earlier block read a default population of
        // 1 from the same base text, so the 0 cannot come from the file.
        for (const char* key : {"default_produce_cnt", "updgrade_population_cd", "upgrade_cd", "repair_cd",
                                "repair_hp_duration", "blood_bar_y", "radius"}) {
            text.remove(key);
        }
        Stronghold keep;
        ASSERT_TRUE(keep.init(writeBuild(root, "keep", text)));
        EXPECT_EQ(keep.getKind(), kKindStronghold);
        EXPECT_EQ(keep.getDefaultPopulation(), 0);
        EXPECT_FLOAT_EQ(keep.getUpgradeTime(), 10.0f);
        EXPECT_FLOAT_EQ(keep.getRepairTime(), 10.0f);
        EXPECT_FLOAT_EQ(keep.getRepairTickInterval(), 2.0f);
        EXPECT_FLOAT_EQ(keep.getRadius(), 40.0f);
        EXPECT_FALSE(keep.isProduceBuild());
    }
    // Displays with one named part changed. The first three make the load fail with the message of
    // that part, while the last one still loads: a base smoke and a door are optional, and the
    // building then reports -1 as its door id.
    root.write("build/test/no_broken_2.gk", buildtest::displayText(true, "broken_2"));
    root.write("build/test/no_wave.gk", buildtest::displayText(true, "smoke_wave"));
    root.write("build/test/no_explode.gk", buildtest::displayText(true, "smoke_explode"));
    root.write("build/test/no_base_smoke.gk", buildtest::displayText(false, "smoke_b"));
    // A row either removes a key or sets one to a bad value, starting from a complete description,
    // so a failure can only come from that single change. The messages are matched by a part of
    // their text.
    struct Case {
        const char* remove;
        const char* key;
        const char* value;
        const char* error; // "" when the failure is silent; null when the building loads
    } cases[] = {
        {"buildtype", nullptr, nullptr, "Cannot Find The Value:[buildtype]"},
        {"producetype", nullptr, nullptr, "Cannot Find The Value:[producetype]"},
        {"producemax", nullptr, nullptr, "Cannot Find The Value:[producemax]"},
        {"lifemax", nullptr, nullptr, "Cannot Find The Value:[lifemax]"},
        {"level", nullptr, nullptr, "Cannot Find The Value:[level]"},
        {"producespeed", nullptr, nullptr, "Cannot Find The Value:[producespeed]"},
        {"farmertype", nullptr, nullptr, "Cannot Find The Value:[farmertype]"},
        {"arcMenuFile", nullptr, nullptr, "Cannot Find The Value:[arcMenuFile]"},
        {"displayfile", nullptr, nullptr, "Cannot Find The Value:[displayfile]"},
        {"", "buildtype", "build_tower", "invalid blood type build_tower"},
        {"", "displayfile", "no_broken_2.gk", "Load broken[1] failed!"},
        {"", "displayfile", "no_wave.gk", "Load WaveSmoke failed!"},
        {"", "displayfile", "no_explode.gk", "Load ExplodeSmoke failed!"},
        {"", "displayfile", "absent.gk", ""},
        {"", "enmity_vision", "build/test/absent.png", ""},
        {"", "displayfile", "no_base_smoke.gk", nullptr},
        // Numbers a repair divides by or adds up, as the fuzzing reproducers held them.
        {"", "repair_cd", "0", "\"repair_cd\" is 0, outside"},
        {"", "lifemax", "2147483647", "\"lifemax\" is 2.14748e+09, outside"},
        {"", "lifemax", "0", "\"lifemax\" is 0, outside"},
        {"", "producespeed", "-1", "\"producespeed\" is -1, outside"},
        {"", "upgrade_cd", "nan", "\"upgrade_cd\" is"},
        {"", "factory_money", "-3", "\"factory_money\" is -3, outside"},
        {"", "producemax", "100000", "\"producemax\" is 100000, outside"},
        {"", "repair_hp_duration", "-2", "\"repair_hp_duration\" is -2, outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.remove) + (c.key != nullptr ? std::string(c.key) + "=" + c.value : ""));
        gametest::CDText text = buildText();
        text.remove(c.remove);
        // A null key marks the rows that only remove something. The trace text above makes the
        // same test before it builds a string from key and value.
        if (c.key != nullptr) {
            text.set(c.key, c.value);
        }
        // A new capture for each row, so the count of 1 below cannot include a message of an
        // earlier row.
        gktest::LogCapture log;
        Build building;
        const bool loaded = building.init(writeBuild(root, "case", text));
        // Every row is written under the name "case"; without emptying the cache the next init
        // could read this row's description again.
        GK::clearCDCache();
        if (c.error == nullptr) {
            EXPECT_TRUE(loaded);
            EXPECT_EQ(building.getDoorObjectId(), -1) << "a display without a door";
            // The rows that load end here, since the checks below are for failed loads.
            continue;
        }
        EXPECT_FALSE(loaded);
        if (*c.error != '\0') {
            EXPECT_EQ(log.countContaining("ERR", c.error), 1u);
        }
    }
    gktest::LogCapture log;
    Build unreadable;
    EXPECT_FALSE(unreadable.init("build/test/none.cfg"));
    EXPECT_EQ(log.countContaining("ERR", "Load build build/test/none.cfg failed!"), 1u);

    // A clock whose picture is missing could never count down: the command is refused and logged.
    root.write("ui/build_upgrade_clock.png", "");
    Build* barracks = place(field.get(), "barracks", buildText());
    ASSERT_NE(barracks, nullptr);
    barracks->setLife(50);
    // The refusal must also leave the building idle. If it stayed marked as busy with no clock to
    // finish, later repairs and upgrades would be refused too.
    EXPECT_FALSE(BuildMgr::getInstance()->repairBuild(barracks));
    EXPECT_EQ(log.countContaining("ERR", "Start repair build failed!"), 1u);
    EXPECT_TRUE(barracks->isIdle());
}

// Follows the production cycle: one unit for each interval of 2 s while there are fewer units than
// the population, a stop when it is full, and a new start when a unit dies. Also checks what a new
// unit is given and what happens when its file cannot be loaded.
TEST_F(BuildTest, ProductionMakesUnitsAtItsIntervalUpToThePopulationAndResumesWhenOneDies) {
    HeldBattlefield field;
    Build* barracks = place(field.get(), "barracks", buildText());
    ASSERT_NE(barracks, nullptr);
    barracks->setProduceLevel(7);
    barracks->setPopulation(5);
    EXPECT_EQ(barracks->getPopulation(), 3) << "capped at producemax";
    EXPECT_TRUE(barracks->isProducing());
    GK::Object* door = barracks->getDisplay()->findObjectByName("door", 1);
    ASSERT_NE(door, nullptr);

    std::vector<float> madeAt;
    // 20 steps of 0.5 s cover 10 s. Units appear at steps 4, 8 and 12, that is at 2, 4 and 6 s;
    // the remaining 4 s would be enough for two more, so they show that the population limit
    // holds.
    for (int step = 1; step <= 20; ++step) {
        barracks->update(0.5f);
        // Compares sizes rather than counting calls, and so notes the time of the step in which
        // the list grew.
        if (barracks->getProducedUnits().size() > madeAt.size()) {
            madeAt.push_back(0.5f * float(step));
        }
    }
    EXPECT_EQ(madeAt, (std::vector<float>{2.0f, 4.0f, 6.0f}));
    EXPECT_FALSE(barracks->isProducing()) << "waiting for a unit to die";
    EXPECT_EQ(barracks->getBloodBar().getFarmerCount(), 3);
    for (int id : barracks->getProducedUnits()) {
        Farmer* soldier = unit(id);
        ASSERT_NE(soldier, nullptr);
        EXPECT_EQ(soldier->getHomeId(), barracks->getId());
        EXPECT_EQ(soldier->getCamp(), kCampPlayer);
        EXPECT_EQ(soldier->getProduceLevel(), 7);
        // Units are spread a little around the put point (200, 200) and the rally point (300,
        // 200), so the checks allow 15 and 18 points instead of asking for exact positions.
        EXPECT_LE(std::fabs(soldier->getPositionX() - 200.0f), 15.0f) << "near the put point";
        float gx = 0.0f;
        float gy = 0.0f;
        soldier->getGuardPoint(&gx, &gy);
        EXPECT_LE(std::fabs(gx - 300.0f), 18.0f) << "guards the rally point (GOMSG_GO_RALLY)";
        ASSERT_FALSE(soldier->getAI()->getJobs().empty());
        auto* walk = dynamic_cast<MoveJobEx*>(soldier->getAI()->getJobs().front().get());
        ASSERT_NE(walk, nullptr);
        EXPECT_FALSE(walk->isForced()) << "a new unit fights on its way";
    }
    // The door was put back at its origin and opened by its trigger.
    run(1.0f);
    EXPECT_FLOAT_EQ(door->getPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(door->getPositionY(), 20.0f);

    // A path sends the living units on a forced march to its end.
    barracks->addWaypoint({ge::GEPoint(200.0f, 200.0f), ge::GEPoint(400.0f, 260.0f)});
    EXPECT_FLOAT_EQ(barracks->getRallyPoint().x, 400.0f);
    for (int id : barracks->getProducedUnits()) {
        auto* march = dynamic_cast<MoveJobEx*>(unit(id)->getAI()->getJobs().front().get());
        ASSERT_NE(march, nullptr);
        EXPECT_TRUE(march->isForced());
    }

    // A unit that dies frees its place: the next one comes one interval later.
    const int fallen = barracks->getProducedUnits()[1];
    // Setting the life to 0 is enough: the home drops the unit from its list during this call,
    // before another update, and production is on again at once.
    unit(fallen)->setLife(0);
    EXPECT_EQ(barracks->getProducedUnits().size(), 2u);
    EXPECT_TRUE(barracks->isProducing());
    // The wait starts anew after the death. 1.5 s is short of the 2 s interval, and the next 0.5 s
    // completes it.
    barracks->update(1.5f);
    EXPECT_EQ(barracks->getProducedUnits().size(), 2u);
    barracks->update(0.5f);
    EXPECT_EQ(barracks->getProducedUnits().size(), 3u);

    // A unit that does not spawn takes no place: the next interval tries again.
    gametest::CDText text = buildText();
    // The unit file does not exist yet, so the building itself loads but its first attempt at 2 s
    // makes nothing. Once the file is written, the attempt one interval later succeeds.
    text.set("farmertype", "farmer/later.tmd");
    Build* broken = place(field.get(), "later", text);
    ASSERT_NE(broken, nullptr);
    broken->setPopulation(1);
    broken->update(2.0f);
    EXPECT_TRUE(broken->getProducedUnits().empty());
    EXPECT_TRUE(broken->isProducing());
    root.write("farmer/later.tmd", leveltest::compileTMD(unittest::unitText("", "")));
    broken->update(2.0f);
    EXPECT_EQ(broken->getProducedUnits().size(), 1u);

    // Population 0 never produces.
    Build* idle = place(field.get(), "idle", buildText());
    ASSERT_NE(idle, nullptr);
    idle->update(10.0f);
    EXPECT_TRUE(idle->getProducedUnits().empty());
}

// Gold is paid as amount times count factor, once in every interval times speed factor. The first
// row gives 5 x 2 = 10 every 3 x 0.5 = 1.5 s, so payments fall at 1.5 and 3 s and the purse reads
// 0, 10, 20, 20 after seconds 1 to 4.
TEST_F(BuildTest, IncomePaysItsAmountScaledByTheLevelFactors) {
    HeldBattlefield field;
    root.write("picture/money_generate.TMD",
               leveltest::compileTMD("<begin=Root>\n<begin=Group>\nname=gene_money\n<end>\n<end>\n"));
    // The third row shows the rounding: 7 x 0.5 = 3.5 is cut to 3 at each payment, giving 12 after
    // four and not 14. The last row has an amount of 0, which must neither pay nor show an effect.
    struct Case {
        const char* amount;
        const char* interval;
        float countFactor;
        float speedFactor;
        std::vector<int> money; // after each second of four
    } cases[] = {
        {"5", "3", 2.0f, 0.5f, {0, 10, 20, 20}},
        {"5", "3", 1.0f, 1.0f, {0, 0, 5, 5}},
        {"7", "1", 0.5f, 1.0f, {3, 6, 9, 12}},
        {"0", "0.5", 2.0f, 1.0f, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("amount ") + c.amount + " every " + c.interval);
        LevelSettings settings;
        settings.getGoldCountFactory = c.countFactor;
        settings.getGoldSpeedFactory = c.speedFactor;
        field->getLevelLoader().setSettings(settings);
        // Brings the purse back to 0, so the amounts in the table are this row's income alone.
        field->addMoney(-field->getPurse().getMoney());
        const size_t effectsBefore = field->getLayer(Battlefield::kLayerHud)->getChildrenCount();
        gametest::CDText text = buildText("build_gold");
        text.set("factory_money", c.amount);
        text.set("factory_money_second", c.interval);
        Build* mine = place(field.get(), "mine", text);
        ASSERT_NE(mine, nullptr);
        EXPECT_TRUE(mine->isGoldBuild());
        std::vector<int> money;
        // 16 steps of 0.25 s make 4 s; the purse is read at each fourth step, on the full second.
        for (int step = 1; step <= 16; ++step) {
            mine->update(0.25f);
            if (step % 4 == 0) {
                money.push_back(field->getPurse().getMoney());
            }
        }
        EXPECT_EQ(money, c.money);
        const size_t payments = size_t(c.money.back() > 0 ? 1 : 0);
        // Layer children are compared with the count from before this row, because effects of
        // earlier rows may still hang there. The layer must have grown exactly when something was
        // paid.
        EXPECT_EQ(field->getLayer(Battlefield::kLayerHud)->getChildrenCount() > effectsBefore, payments == 1)
            << "the income effect shows with a payment only";
        // The mine leaves before the next row; otherwise it would stay on the field beside the
        // next one, which is loaded from the same file name.
        field->removeObject(mine, true, true);
        GK::clearCDCache();
    }
    // Red stone pays its own amount at its own interval, without factors.
    gametest::CDText text = buildText("build_gold");
    text.set("factory_red_stone", "2");
    text.set("factory_red_stone_second", "1.5");
    Build* quarry = place(field.get(), "quarry", text);
    ASSERT_NE(quarry, nullptr);
    // 12 steps of 0.25 s make 3 s, two intervals of 1.5 s, each paying 2. The last row's count
    // factor of 2 is still set, so a total of 4 and not 8 shows that red stone ignores it.
    for (int step = 0; step < 12; ++step) {
        quarry->update(0.25f);
    }
    EXPECT_EQ(field->getPurse().getRedStone(), 4);
}

// Goes from the damage of single hits over the damage states and their overlays to the fall, with
// the messages it sends, and ends with the stronghold, whose fall decides the mission.
TEST_F(BuildTest, HitsBreakTheBuildingInStagesAndItsFallTellsEveryoneInOrder) {
    HeldBattlefield field;
    root.write("farmer/restrain/restrain.cfg",
               "<begin=Restrain>\n<begin=Type>\nrestrain_type=archer.tmd\n<begin=Target>\nrestrain_target=barracks."
               "cfg\nrestrain_value=1.5\n<end>\n<end>\n<end>\n");
    // The table pairs the attacker type archer.tmd with the target type barracks.cfg. A building's
    // type name is its file name, so the factor 1.5 holds for the building placed as "barracks"
    // and not for the ones called tower, mended or keep.
    ASSERT_TRUE(Restrain::init("farmer/restrain/restrain.cfg"));
    auto* archer = new battletest::FakeLife();
    archer->setTypeName("archer.tmd");
    field->addObject(archer);
    {
        Build* barracks = place(field.get(), "barracks", buildText());
        ASSERT_NE(barracks, nullptr);
        barracks->onHit(archer, 10);
        EXPECT_EQ(barracks->getLife(), 86) << "10 x 1.5 less the defence 1";
        EXPECT_TRUE(barracks->isHit());
        // 1 x 1.5 less the defence 1 leaves half a point, which the minimum damage raises to 1: 86
        // becomes 85.
        barracks->onHit(archer, 1);
        EXPECT_EQ(barracks->getLife(), 85) << "at least the minimum damage";
        barracks->onHit(nullptr, 50);
        EXPECT_EQ(barracks->getLife(), 85) << "a hit without an attacker does nothing";
    }
    // The damage states on the way down, each hit taking raw - 1.
    Build* tower = place(field.get(), "tower", buildText());
    ASSERT_NE(tower, nullptr);
    // Life goes 100, 61, 60, 30, 15, 0. At 61 the tower is still undamaged and at 60 the first
    // state begins, so the limit of 0.6 belongs to the damaged side. State numbers count from 0,
    // which is why kUndamaged is a value of its own.
    struct Step {
        int raw;
        int state;
        const char* shown; // the broken overlay shown, "" for none
        bool baseSmoke;
        bool explosion;
    } steps[] = {
        {40, Build::kUndamaged, "", false, false}, {2, 0, "broken_1", false, false}, {31, 1, "broken_2", false, false},
        {16, 2, "broken_3", true, false},          {16, 3, "", false, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("life " + std::to_string(tower->getLife()) + " - " + std::to_string(step.raw - 1));
        tower->onHit(archer, step.raw);
        EXPECT_EQ(tower->getDamageState(), step.state);
        for (int i = 0; i < 3; ++i) {
            // Exactly the overlay named in the row may be visible. This also checks that the
            // overlay of the previous state is hidden when the next one shows.
            EXPECT_EQ(tower->getBrokenOverlay(i)->isVisible(), tower->getBrokenOverlay(i)->getName() == step.shown);
        }
        EXPECT_EQ(tower->getBaseSmoke()->isVisible(), step.baseSmoke);
        EXPECT_EQ(tower->getExplodeSmoke()->isVisible(), step.explosion);
        EXPECT_EQ(tower->getWaveSmoke()->isVisible(), step.state != Build::kUndamaged);
    }
    EXPECT_TRUE(tower->isDead());
    EXPECT_TRUE(field->isRemovalQueued(tower)) << "leaves the field at the end of the frame";

    // Repaired above 0.6, every overlay and the base smoke go, the wave smoke stays.
    Build* mended = place(field.get(), "mended", buildText());
    ASSERT_NE(mended, nullptr);
    // 86 less the defence 1 takes 85 and leaves 15, the third state, with its crack and base smoke
    // on show. The tick of 70 then lifts the life to 85, past all limits at once.
    mended->onHit(archer, 86);
    ASSERT_EQ(mended->getDamageState(), 2);
    GameObj::sendMessageTo(mended->getId(), mended->getId(), GOMSG_REPAIR_TICK, 70, 0);
    EXPECT_EQ(mended->getLife(), 85);
    EXPECT_EQ(mended->getDamageState(), Build::kUndamaged);
    EXPECT_FALSE(mended->getBrokenOverlay(2)->isVisible());
    EXPECT_FALSE(mended->getBaseSmoke()->isVisible());
    EXPECT_TRUE(mended->getWaveSmoke()->isVisible());

    // The fall: the site shows again, the running clock is cancelled, the units lose their home.
    loadLevelups();
    std::vector<std::string> log;
    // Neither recorder is put on the field; messages find them by id. The test therefore keeps
    // owning them and deletes them itself once the fall has been checked.
    auto* site = new Recorder(&log, "site");
    auto* soldier = new Recorder(&log, "unit");
    RecordingBuild* fallen = placeRecording(field.get(), &log);
    fallen->attachToBase(site->getId());
    fallen->setProducedUnits({soldier->getId()});
    // The running upgrade gives the fall a clock to cancel. The log is cleared afterwards, so that
    // only messages of the fall itself are compared.
    ASSERT_TRUE(BuildMgr::getInstance()->upgradeBuild(fallen, false));
    const int lostBefore = Achievement::getCounter(kCounterBuildingsLost);
    log.clear();
    // 101 less the defence 1 takes the full 100 life. The building leaves the field at the end of
    // the frame, so the pointer can still be asked for its clock below.
    fallen->onHit(archer, 101);
    EXPECT_EQ(log, (std::vector<std::string>{received("site", GOMSG_SHOW_BASE), received("self", GOMSG_UPGRADE_CANCEL),
                                             received("unit", GOMSG_HOME_LOST)}));
    EXPECT_EQ(fallen->getUpgradeClock(), nullptr);
    EXPECT_EQ(Achievement::getCounter(kCounterBuildingsLost), lostBefore + 1);
    for (Build* listed : BuildMgr::getInstance()->getBuilds()) {
        EXPECT_NE(listed, fallen) << "off the manager's list";
    }
    delete site;
    delete soldier;

    // The stronghold's bar follows its life; its fall fails the mission once and tells no site.
    log.clear();
    auto* keepSite = new Recorder(&log, "site");
    Stronghold* keep = place<Stronghold>(field.get(), "keep", buildText("build_stronghold"));
    ASSERT_NE(keep, nullptr);
    keep->attachToBase(keepSite->getId());
    // 51 less 1 leaves half of the life and the mission open. The next hit is far larger than what
    // is left, and the bar must stop at 0.
    keep->onHit(archer, 51);
    EXPECT_FLOAT_EQ(field->getHeadsUp().getStrongholdLifePercent(), 50.0f);
    EXPECT_FALSE(field->getMissionEnd().isMissionFailed());
    keep->onHit(archer, 200);
    EXPECT_TRUE(field->getMissionEnd().isMissionFailed());
    EXPECT_FLOAT_EQ(field->getHeadsUp().getStrongholdLifePercent(), 0.0f);
    // The keep was attached to a site that records into this log, so an empty log shows that no
    // message was sent there.
    EXPECT_TRUE(log.empty());
    delete keepSite;
}

// A hit asks for a tip, and the tips node turns the request into a child on its next update. The
// tip pictures and the interface file are written before the field loads its interface.
TEST_F(BuildTest, HitsAskForTheirTipsWhichShowOnTheHeadsUpLayer) {
    root.write("picture/tips/build_be_attacked.TMD", leveltest::compileTMD("<begin=Root>\nname=build\n<end>\n"));
    root.write("picture/tips/protected_be_attacked.TMD",
               leveltest::compileTMD("<begin=Root>\nname=protected\n<end>\n"));
    root.write(BattleHud::kInterfaceFile, "<begin=Root>\nname=ui\n<end>\n");
    HeldBattlefield field;
    field->loadBattleFieldUI();
    ge::GENode* hud = field->getLayer(Battlefield::kLayerHud);
    ASSERT_NE(hud, nullptr);
    GameTips* tips = nullptr;
    // The children array may be null for a node without children, so it is tested before its count
    // is read. The first GameTips found is kept.
    for (unsigned int i = 0; hud->getChildren() != nullptr && i < hud->getChildren()->count(); ++i) {
        tips = tips != nullptr ? tips : dynamic_cast<GameTips*>(hud->getChildren()->objectAtIndex(i));
    }
    ASSERT_NE(tips, nullptr) << "the heads-up display makes the tips node";
    tips->update(0.1f);
    ASSERT_EQ(tips->getChildrenCount(), 0u) << "nothing asked yet";

    auto* archer = new battletest::FakeLife();
    field->addObject(archer);
    Build* barracks = place(field.get(), "barracks", buildText());
    Stronghold* keep = place<Stronghold>(field.get(), "keep", buildText("build_stronghold"));
    // This unit lives on the stack and is not added to the field, which would otherwise hold a
    // pointer to it beyond the test. It is hit directly.
    Farmer guardedUnit(kCampPlayer);
    Farmer* guarded = &guardedUnit;
    guarded->setProtectedObjective(true);
    // Without defence a raw 50 takes exactly 50 of 200 life, so two hits bring the percentage to
    // 75 and then 50.
    guarded->setDefence(0.0f);
    guarded->setLifeMax(200);
    guarded->setLife(200);
    ASSERT_NE(barracks, nullptr);
    ASSERT_NE(keep, nullptr);
    // The rows depend on their order: the last column is what the heads-up bar holds after each
    // hit, and the two unit rows share one target. A missing attacker stops a building's hit
    // altogether, while the protected unit still loses life and shows its tip.
    struct Case {
        const char* name;
        LifeObj* target;
        LifeObj* attacker;
        const char* shown; // the tip that shows, or null
        float strongholdPercent;
    } cases[] = {
        {"building", barracks, archer, "build", 100.0f},
        {"building without an attacker", barracks, nullptr, nullptr, 100.0f},
        {"stronghold", keep, archer, "protected", 90.0f},
        {"protected unit", guarded, archer, "protected", 75.0f},
        {"protected unit without an attacker", guarded, nullptr, "protected", 50.0f},
    };
    field->setStrongholdLifePercent(100.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last tip's cool-down (none here) ends: tips are asked again.
        tips->update(0.1f);
        const unsigned int before = tips->getChildrenCount();
        // 10 of the keep's 100, 50 of the unit's 200 life.
        c.target->onHit(c.attacker, c.target == guarded ? 50 : 11);
        tips->update(0.1f);
        if (c.shown == nullptr) {
            EXPECT_EQ(tips->getChildrenCount(), before);
        } else {
            ASSERT_EQ(tips->getChildrenCount(), before + 1);
            // Tips are appended, so the index that equals the old count is the new one.
            auto* tip = dynamic_cast<GK::Object*>(tips->getChildren()->objectAtIndex(before));
            ASSERT_NE(tip, nullptr);
            EXPECT_EQ(tip->getName(), c.shown);
        }
        EXPECT_FLOAT_EQ(field->getHeadsUp().getStrongholdLifePercent(), c.strongholdPercent);
    }
}

// Checks drawn pixels instead of visibility flags. The wall is 80 x 60 around (400, 240), so its
// centre changes from wall to crack, while a point 22 higher, still inside the wall, keeps the
// wall's colour.
TEST_F(BuildTest, TheBrokenPictureShowsAtAQuarterOfLife) {
    HeldBattlefield field;
    Build barracks;
    ASSERT_TRUE(barracks.init(writeBuild(root, "barracks", buildText())));
    ge::GEScene* scene = ge::GEScene::create();
    scene->addChild(barracks.getNode());
    barracks.setPosition(400.0f, 240.0f);
    director->runWithScene(scene);

    clear(0, 0, 0);
    frameAt(0.0);
    EXPECT_TRUE(testsupport::pixelNear(readPixel(400, 240), {0, buildtest::kWallGreen, 0, 255}));
    barracks.setLife(25);
    // 25 of 100 life lies between the limits passed at 30 and 15, so the second overlay shows. The
    // argument false leaves the smoke out, as for a building that is placed already damaged.
    barracks.refreshDamageState(false);
    clear(0, 0, 0);
    frameAt(0.1);
    EXPECT_TRUE(testsupport::pixelNear(readPixel(400, 240), {buildtest::kCrackRed, 0, 0, 255}));
    EXPECT_TRUE(testsupport::pixelNear(readPixel(400, 262), {0, buildtest::kWallGreen, 0, 255}))
        << "the wall stays around the crack";
    EXPECT_FALSE(barracks.getWaveSmoke()->isVisible()) << "placed without effects";
    // The building is a local object, so its node is taken out of the scene before the building is
    // destroyed at the end of the test.
    scene->removeChild(barracks.getNode(), true);
}

// Pins how the bar draws its places: one pip for each place of the population, lit from the left
// for each living unit and grey for the rest.
TEST_F(BuildTest, AProducingBuildingsBarShowsALitPipPerUnitAndAGreyPipPerFreePlace) {
    // The two pips as the game's content has them: two pictures, so two textures.
    root.write("bar/lit_pip.png", imagefixtures::encodeSolidPng(10, 10, 40, 220, 40));
    root.write("bar/grey_pip.png", imagefixtures::encodeSolidPng(10, 10, 140, 140, 140));
    // Set before the building is made, so that its bar finds them; TearDown restores them with the
    // other settings.
    gameSettings().image_paths[BUILD_PRODUCE_FARMER_POINT] = "bar/lit_pip.png";
    gameSettings().image_paths[BUILD_PRODUCE_FARMER_GRAY_POINT] = "bar/grey_pip.png";
    HeldBattlefield field;
    Build barracks;
    ASSERT_TRUE(barracks.init(writeBuild(root, "barracks", buildText())));
    // The engine writes its complaints to standard output. A batch node accepts sprites of one
    // texture only, so lit and grey pips in one batch would leave a line naming that class.
    testing::internal::CaptureStdout();
    barracks.setPopulation(3);
    // 41 and 42 are made-up ids. What the bar shows here follows from how many there are, not from
    // the units behind them.
    barracks.setProducedUnits({41});
    const std::string engineLines = testing::internal::GetCapturedStdout();
    EXPECT_EQ(engineLines.find("GESpriteBatchNode"), std::string::npos) << engineLines;
    ge::GEScene* scene = ge::GEScene::create();
    scene->addChild(barracks.getBloodBar().getRoot());
    // The bar stands at (400, 270); pip i covers x 380 + 9i to 390 + 9i (they overlap by one point) and
    // y 270 to 280, above the slot (y 267 to 273).
    barracks.setPosition(400.0f, 240.0f);
    director->runWithScene(scene);

    clear(0, 0, 0);
    frameAt(0.0);
    const testsupport::RGBA lit{40, 220, 40, 255};
    const testsupport::RGBA grey{140, 140, 140, 255};
    // The points avoid the overlaps at 389 to 390 and 398 to 399: x 384, 394 and 403 lie in pips
    // 0, 1 and 2, and 412 would lie in a fourth, covering 407 to 417. Height 276 is above the
    // slot, so the black background shows where no pip is.
    EXPECT_TRUE(testsupport::pixelNear(readPixel(384, 276), lit)) << "one unit of three";
    EXPECT_TRUE(testsupport::pixelNear(readPixel(394, 276), grey)) << "a free place";
    EXPECT_TRUE(testsupport::pixelNear(readPixel(403, 276), grey)) << "a free place";
    EXPECT_TRUE(testsupport::pixelNear(readPixel(412, 276), {0, 0, 0, 255})) << "three places only";

    // A second unit lights the second pip.
    barracks.setProducedUnits({41, 42});
    clear(0, 0, 0);
    frameAt(0.1);
    EXPECT_TRUE(testsupport::pixelNear(readPixel(394, 276), lit));
    EXPECT_TRUE(testsupport::pixelNear(readPixel(403, 276), grey));
    scene->removeChild(barracks.getBloodBar().getRoot(), true);
}

// While a building has a picture, its position is that of the picture. When the picture is taken
// away, the last position has to be carried over into the building itself.
TEST_F(BuildTest, ABuildingKeepsItsPlaceWhenItsPictureLeavesIt) {
    HeldBattlefield field;
    Build* barracks = place(field.get(), "barracks", buildText());
    ASSERT_NE(barracks, nullptr);
    GK::Object* display = barracks->getDisplay();
    ASSERT_NE(display, nullptr);
    // An action moved the picture after the building was put at (200, 200).
    display->setPosition(210.0f, 190.0f);
    // Read right before the detach, so the difference of one is the reference the building gives
    // up, whatever other holders there are.
    const unsigned int held = display->retainCount();
    barracks->detachNode();
    EXPECT_EQ(barracks->getNode(), nullptr);
    EXPECT_EQ(display->retainCount(), held - 1) << "the building's own reference goes; the layer keeps its";
    EXPECT_FLOAT_EQ(barracks->getPositionX(), 210.0f);
    EXPECT_FLOAT_EQ(barracks->getPositionY(), 190.0f);
    // From here on the building and its old picture are independent: the bar goes to 60 + 30 = 90,
    // while the picture stays at x 210.
    barracks->setPosition(50.0f, 60.0f);
    EXPECT_FLOAT_EQ(barracks->getPositionX(), 50.0f);
    EXPECT_FLOAT_EQ(barracks->getPositionY(), 60.0f);
    EXPECT_FLOAT_EQ(barracks->getBloodBar().getPositionY(), 90.0f) << "the bar still follows, blood_bar_y higher";
    EXPECT_FLOAT_EQ(display->getPositionX(), 210.0f) << "the picture that left is not moved any more";
}

// Repair and population steps start a clock that keeps the building busy, and their result arrives
// as messages from that clock. The test checks the values while the clock runs, at its end, and
// when such messages come without one.
TEST_F(BuildTest, RepairAndPopulationRunBehindTheirClocks) {
    HeldBattlefield field;
    Build* barracks = place(field.get(), "barracks", buildText());
    ASSERT_NE(barracks, nullptr);
    root.write("logo/repair_finished.TMD", leveltest::compileTMD("<begin=Root>\nname=repaired\n<end>\n"));
    BuildMgr* manager = BuildMgr::getInstance();

    // Repair 10 s, tick 2 s, life 40 of 100: 12 at once and every 2 s, never above 100.
    barracks->setLife(40);
    ASSERT_TRUE(manager->repairBuild(barracks));
    EXPECT_FALSE(barracks->isIdle());
    EXPECT_EQ(barracks->getLife(), 52);
    EXPECT_EQ(barracks->getRepairClock()->getParent(), field->getLayer(Battlefield::kLayerObjects));
    // One clock at a time: while the repair runs, a second repair and a population step are both
    // turned down.
    EXPECT_FALSE(manager->repairBuild(barracks)) << "refused while busy";
    EXPECT_FALSE(manager->upgradePopulation(barracks));
    std::vector<int> lives;
    for (int step = 0; step < 5; ++step) {
        run(2.0f);
        lives.push_back(barracks->getLife());
    }
    EXPECT_EQ(lives, (std::vector<int>{64, 76, 88, 100, 100}));
    EXPECT_TRUE(barracks->isIdle());
    EXPECT_EQ(field->getLayer(Battlefield::kLayerHud)->getChildrenCount(), 1u) << "the repair finish effect";

    // Edge cases of the share per tick. With full life there is nothing to heal; a tick of 0
    // cannot divide the time, so everything is healed at once; and one missing point spread over
    // about three ticks is cut to 0, so 99 stays 99 at the start.
    struct Case {
        const char* tick;
        int life;
        int healedAtOnce;
    } cases[] = {{"2", 100, 100}, {"0", 30, 100}, {"3", 99, 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("tick ") + c.tick + ", life " + std::to_string(c.life));
        gametest::CDText text = buildText();
        text.set("repair_hp_duration", c.tick);
        Build* patched = place(field.get(), "patched", text);
        ASSERT_NE(patched, nullptr);
        patched->setLife(c.life);
        ASSERT_TRUE(manager->repairBuild(patched));
        EXPECT_EQ(patched->getLife(), c.healedAtOnce);
        // One second longer than the repair time, so that the clock has surely ended even when
        // nothing was left to heal.
        run(11.0f);
        EXPECT_TRUE(patched->isIdle());
        // The next row writes "patched" again with another tick length and must not get the cached
        // text.
        GK::clearCDCache();
    }

    // A population step raises the population after its clock; at the maximum it changes nothing. A
    // tutorial step waiting for population 3 ends with that step, not before.
    barracks->setPopulation(2);
    ASSERT_TRUE(Teach::getInstance()->beginTeach(-1, {{"teach_type", "7"}, {"population", "3"}}));
    ASSERT_TRUE(manager->upgradePopulation(barracks));
    // 3.5 of the 4 s: neither the population nor the tutorial step may have moved yet. The
    // remaining half second completes both.
    run(3.5f);
    EXPECT_EQ(barracks->getPopulation(), 2);
    EXPECT_TRUE(Teach::getInstance()->isTeaching());
    run(0.5f);
    EXPECT_EQ(barracks->getPopulation(), 3);
    EXPECT_FALSE(Teach::getInstance()->isTeaching());
    EXPECT_TRUE(barracks->isIdle());
    // At the maximum of 3 the command is still accepted and its clock runs; only the result is
    // capped.
    ASSERT_TRUE(manager->upgradePopulation(barracks));
    run(4.0f);
    EXPECT_EQ(barracks->getPopulation(), 3);

    // Done and cancel messages without a clock are ignored.
    const size_t effects = field->getLayer(Battlefield::kLayerHud)->getChildrenCount();
    // Sent by the building to itself, as its clocks do. Without a running clock they must neither
    // change population or life nor add an effect.
    for (int msg : {GOMSG_POPULATION_DONE, GOMSG_POPULATION_CANCEL, GOMSG_REPAIR_DONE, GOMSG_REPAIR_CANCEL,
                    GOMSG_UPGRADE_DONE, GOMSG_UPGRADE_CANCEL}) {
        GameObj::sendMessageTo(barracks->getId(), barracks->getId(), msg, 0, 0);
    }
    EXPECT_EQ(barracks->getPopulation(), 3);
    EXPECT_EQ(barracks->getLife(), 100);
    EXPECT_EQ(field->getLayer(Battlefield::kLayerHud)->getChildrenCount(), effects) << "no finish effect";
}

// The next level is a new building object. The test follows what has to be carried over to it, and
// then the cases in which no replacement may happen.
TEST_F(BuildTest, AnUpgradeReplacesTheBuildingWithItsUnitsRebuilt) {
    HeldBattlefield field;
    loadLevelups();
    root.write("farmer/veteran.tmd", leveltest::compileTMD(unittest::unitText("", "")));
    root.write("logo/upgrade_finished.TMD", leveltest::compileTMD("<begin=Root>\nname=upgraded\n<end>\n"));
    // Writes levels 1 to 3 but not the special file of level 3; the case of the stuck building
    // below depends on its absence.
    for (int level = 1; level <= 3; ++level) {
        gametest::CDText text = buildText();
        text.set("level", std::to_string(level));
        text.set("farmertype", "farmer/veteran.tmd");
        writeBuild(root, "barracks_" + std::to_string(level), text);
    }
    BuildMgr* manager = BuildMgr::getInstance();

    Build* barracks = place(field.get(), "barracks_0", buildText());
    ASSERT_NE(barracks, nullptr);
    barracks->setPopulation(2);
    barracks->setProduceLevel(4);
    barracks->attachToBase(77);
    barracks->setValue(100);
    barracks->addWaypoint({ge::GEPoint(200.0f, 200.0f), ge::GEPoint(320.0f, 240.0f)});
    // Two updates of one interval each make the two units that the upgrade has to rebuild.
    barracks->update(2.0f);
    barracks->update(2.0f);
    ASSERT_EQ(barracks->getProducedUnits().size(), 2u);
    // A copy, since the building that holds the list is gone after the upgrade.
    const std::vector<int> oldUnits = barracks->getProducedUnits();
    std::vector<ge::GEPoint> stood;
    for (int id : oldUnits) {
        // Moves the units off the put point to places that depend on their ids, so a rebuilt unit
        // at the right x must have taken over its predecessor's position.
        unit(id)->setPosition(150.0f + float(id % 7), 260.0f);
        stood.emplace_back(unit(id)->getPositionX(), unit(id)->getPositionY());
    }

    ASSERT_TRUE(manager->upgradeBuild(barracks, false));
    barracks->setValue(barracks->getValue() + 50); // the battle layer adds the price it took
    EXPECT_EQ(barracks->getUpgradeClock()->getNextFile(), "build/test/barracks_1.cfg");
    // Taken before the clock runs out; afterwards the pointer is no longer valid and only the id
    // can be looked up.
    const int oldId = barracks->getId();
    run(5.0f);

    EXPECT_EQ(GameObjManager::getInstance()->find(oldId), nullptr) << "the old building is gone at once";
    ASSERT_EQ(manager->getBuilds().size(), 1u);
    Build* next = manager->getBuilds().front();
    EXPECT_EQ(next->getLevel(), 1);
    // 100 plus the 50 added after the start is 150, and the finished upgrade raises that by half
    // to 225. The value is therefore read when the clock ends, not when it starts.
    EXPECT_EQ(next->getValue(), 225);
    EXPECT_EQ(next->getSiteId(), 77);
    EXPECT_EQ(next->getPopulation(), 2);
    EXPECT_EQ(next->getProduceLevel(), 4);
    EXPECT_FLOAT_EQ(next->getPositionX(), 200.0f);
    EXPECT_FLOAT_EQ(next->getRallyPoint().x, 320.0f);
    EXPECT_EQ(next->getWaypoints().size(), 2u);
    EXPECT_EQ(next->getLife(), 100);
    EXPECT_EQ(field->getLayer(Battlefield::kLayerHud)->getChildrenCount(), 1u) << "the upgrade finish effect";
    ASSERT_EQ(next->getProducedUnits().size(), 2u);
    for (size_t i = 0; i < oldUnits.size(); ++i) {
        EXPECT_EQ(GameObjManager::getInstance()->find(oldUnits[i]), nullptr);
        // The new list keeps the order of the old one: entry i replaces old unit i, which the
        // comparison with stood[i] below relies on.
        Farmer* veteran = unit(next->getProducedUnits()[i]);
        ASSERT_NE(veteran, nullptr);
        EXPECT_EQ(veteran->getTypeName(), "veteran.tmd");
        EXPECT_EQ(veteran->getHomeId(), next->getId());
        EXPECT_EQ(veteran->getProduceLevel(), 4);
        EXPECT_FLOAT_EQ(veteran->getPositionX(), stood[i].x) << "where the old unit stood";
    }

    // A unit whose replacement does not load stays where it is and answers 0.
    gametest::CDText lost = buildText();
    lost.set("farmertype", "farmer/none.tmd");
    Build* orphanage = place(field.get(), "orphanage", lost);
    ASSERT_NE(orphanage, nullptr);
    const int keeper = next->getProducedUnits()[0];
    // The unit gets the message that its home was upgraded, from a home whose unit file does not
    // exist. The answer 0 stands for no replacement, and the old unit must survive.
    EXPECT_EQ(GameObj::sendMessageTo(keeper, orphanage->getId(), GOMSG_HOME_UPGRADED, orphanage->getId(), 0), 0);
    EXPECT_NE(unit(keeper), nullptr);

    // Level 3 is the top of the row: nothing starts.
    gametest::CDText top = buildText();
    top.set("level", "3");
    Build* summit = place(field.get(), "summit", top);
    ASSERT_NE(summit, nullptr);
    EXPECT_FALSE(manager->upgradeBuild(summit, true));
    EXPECT_TRUE(summit->isIdle());

    // A next level that does not load leaves the building in place, without a clock.
    gametest::CDText second = buildText();
    second.set("level", "2");
    Build* stuck = place(field.get(), "stuck", second);
    ASSERT_NE(stuck, nullptr);
    // The flag true asks for the special branch, so level 2 leads to barracks_3_s.cfg, which was
    // not written. The start succeeds all the same, because the file is loaded when the clock
    // ends.
    ASSERT_TRUE(manager->upgradeBuild(stuck, true));
    gktest::LogCapture log;
    run(5.0f);
    EXPECT_NE(GameObjManager::getInstance()->find(stuck->getId()), nullptr);
    EXPECT_TRUE(stuck->isIdle());

    // A building destroyed while its upgrade runs never becomes its next level.
    Build* doomed = place(field.get(), "doomed", buildText());
    ASSERT_NE(doomed, nullptr);
    ASSERT_TRUE(manager->upgradeBuild(doomed, false));
    const size_t effects = field->getLayer(Battlefield::kLayerHud)->getChildrenCount();
    // The fall cancels the clock. The list size is read after it, so 6 s, longer than the upgrade,
    // must add neither a building nor an effect.
    doomed->setLife(0);
    const size_t listed = manager->getBuilds().size();
    run(6.0f);
    EXPECT_EQ(manager->getBuilds().size(), listed);
    EXPECT_EQ(field->getLayer(Battlefield::kLayerHud)->getChildrenCount(), effects);
}

// Covers the money side of an upgrade: the caller hands over the price at the start, takes it from
// the purse and invests it, and a load that fails at the end must undo both.
TEST_F(BuildTest, AnUpgradeWhoseNextLevelDoesNotLoadGivesItsPriceBackAndSaysNothingWasBuilt) {
    LanguageText::getInstance()->setText(BuildMgr::kNothingBuiltText, "Nothing built.");
    LanguageText::getInstance()->setText(BuildMgr::kNothingBuiltGoldBackText, "Nothing built: %d gold back.");
    root.write("logo/upgrade_finished.TMD", leveltest::compileTMD("<begin=Root>\nname=upgraded\n<end>\n"));
    struct Case {
        const char* name;
        bool nextLoads;
        int price; // what the caller took of 500 and hands the upgrade
        int moneyAfter;
        int value; // of the building standing after it, 100 before and the price added by the caller
        int paid;  // for the building standing after it: a sale gives back no more
        const char* notice;
        size_t effects; // on the heads-up layer
    };
    // Row one: 500 - 150 = 350 in the purse, 250 paid, and a value of 250 x 1.5 = 375. Row two:
    // the 150 come back, so the purse is at 500 again and both value and paid return to 100. Row
    // three has no price, so its notice names no sum.
    const Case cases[] = {
        {"the next level stands", true, 150, 350, 375, 250, "", 1u},
        {"the next level does not load", false, 150, 500, 100, 100, "Nothing built: 150 gold back.", 0u},
        {"nothing paid, nothing back", false, 0, 500, 100, 100, "Nothing built.", 0u},
    };
    // Notices are looked up in the running scene. It serves all rows, which is why each row
    // removes its notice at the end.
    ge::GEScene* scene = ge::GEScene::create();
    director->runWithScene(scene);
    frameAt(0.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldBattlefield field;
        loadLevelups();
        // Level 0 upgrades to barracks_1, written here; level 1 to barracks_2, which no test writes.
        gametest::CDText next = buildText();
        next.set("level", "1");
        writeBuild(root, "barracks_1", next);
        Build* barracks =
            place(field.get(), c.nextLoads ? "barracks_0" : "barracks_at_1", c.nextLoads ? buildText() : next);
        ASSERT_NE(barracks, nullptr);
        barracks->invest(100);
        // Sets the purse to exactly 500, whatever the new field started with.
        field->addMoney(500 - field->getPurse().getMoney());

        // The price passed here is only remembered by the clock; nothing is taken from the purse.
        // The two lines after it do the caller's part, and without them the refund would be money
        // that was never paid.
        ASSERT_TRUE(BuildMgr::getInstance()->upgradeBuild(barracks, false, c.price));
        field->addMoney(-c.price);
        barracks->invest(c.price);
        EXPECT_EQ(barracks->getUpgradeClock()->getPrice(), c.price);
        run(5.0f);

        EXPECT_EQ(field->getPurse().getMoney(), c.moneyAfter);
        ASSERT_EQ(BuildMgr::getInstance()->getBuilds().size(), 1u);
        Build* standing = BuildMgr::getInstance()->getBuilds().front();
        // Level 1 in every row, for different reasons: a level 0 building that went up, or a level
        // 1 building that stayed. The comparison of the pointers tells the two apart.
        EXPECT_EQ(standing->getLevel(), 1);
        EXPECT_EQ(standing == barracks, !c.nextLoads);
        EXPECT_EQ(standing->getValue(), c.value) << "what a sale gives half of";
        EXPECT_EQ(standing->getPaid(), c.paid);
        EXPECT_TRUE(standing->isIdle());
        EXPECT_EQ(noticetest::noticeText(scene), c.notice);
        EXPECT_EQ(field->getLayer(Battlefield::kLayerHud)->getChildrenCount(), c.effects)
            << "the upgrade finish effect";
        noticetest::dropNotice(scene);
    }
}

// A unit drawn as a 20 x 30 picture standing on its feet, its hit point 20 above them with a hit
// radius of 10.
class DrawnUnit : public Farmer {
public:
    DrawnUnit(int camp, float x, float y) : Farmer(camp) {
        auto* node = new GK::Group();
        // Null when the picture cannot be loaded; the unit then has an empty node.
        ge::GESprite* body = ge::GESprite::create("unit/body.png");
        if (body != nullptr) {
            // The anchor at the middle of the lower edge puts the feet on the position: a unit at
            // (200, 195) covers 190 to 210 by 195 to 225.
            body->setAnchorPoint(ge::GEPoint(0.5f, 0.0f));
            node->addChild(body);
        }
        m_view.setNode(node);
        setPosition(x, y);
    }
    // Fixed values in place of those from a unit file, so the distances in the tap test can be
    // worked out by hand.
    float getBeAttackedOffsetX() override { return 0.0f; }
    float getBeAttackedOffsetY() override { return 20.0f; }
    float getBeAttackedRadius() override { return 10.0f; }
};

// Where pictures overlap, the one drawn on top gets the tap; where nothing is drawn, an enemy
// close by may still take it. Friendly units do not count, and without an attacker neither do
// enemies.
TEST_F(BuildTest, ATapGoesToTheTopmostDrawnOfTheEnemiesAndTheBuildingUnderIt) {
    root.write("unit/body.png", imagefixtures::encodeSolidPng(20, 30, 200, 40, 40));
    HeldBattlefield field;
    // The barracks' 80 x 60 wall stands around (200, 200); the field draws lower units over higher ones.
    Build* barracks = place(field.get(), "barracks", buildText());
    ASSERT_NE(barracks, nullptr);
    // The hero acts as the attacker in the rows and stands far from the tapped points, so his own
    // picture does not matter.
    auto* hero = new DrawnUnit(kCampPlayer, 600.0f, 400.0f);
    auto* front = new DrawnUnit(kCampEnemy, 200.0f, 195.0f);  // drawn over the wall: 190..210 x 195..225
    auto* behind = new DrawnUnit(kCampEnemy, 230.0f, 205.0f); // drawn under it: 220..240 x 205..235
    auto* friendly = new DrawnUnit(kCampPlayer, 175.0f, 190.0f);
    auto* alone = new DrawnUnit(kCampEnemy, 400.0f, 100.0f); // on bare ground: 390..410 x 100..130
    for (Farmer* unit : {static_cast<Farmer*>(hero), static_cast<Farmer*>(front), static_cast<Farmer*>(behind),
                         static_cast<Farmer*>(friendly), static_cast<Farmer*>(alone)}) {
        field->addObject(unit);
    }
    using Answer = FieldIndex::TouchAnswer;
    // The wall covers 160 to 240 by 170 to 230. At (230, 215) it hides the enemy behind it, at
    // (230, 233) that enemy's head stands above it. The tap at (400, 150) is 30 from the hit point
    // at (400, 120): beyond the reach of 25, but within it once the hit radius of 10 is added.
    struct Case {
        const char* name;
        float x;
        float y;
        Farmer* attacker;
        Answer::Kind kind;
        int id;
    } cases[] = {
        {"the enemy drawn over the wall", 200.0f, 210.0f, hero, Answer::kUnit, front->getId()},
        {"the wall drawn over the enemy behind it", 230.0f, 215.0f, hero, Answer::kBuilding, barracks->getId()},
        {"the enemy behind, above the wall", 230.0f, 233.0f, hero, Answer::kUnit, behind->getId()},
        {"the bare wall beside an enemy", 180.0f, 226.0f, hero, Answer::kBuilding, barracks->getId()},
        {"a friendly unit over the wall takes no tap", 175.0f, 215.0f, hero, Answer::kBuilding, barracks->getId()},
        {"without a hero no enemy answers", 200.0f, 210.0f, nullptr, Answer::kBuilding, barracks->getId()},
        {"bare ground just beside an enemy", 400.0f, 150.0f, hero, Answer::kUnit, alone->getId()},
        {"bare ground", 500.0f, 300.0f, hero, Answer::kNone, -1},
    };
    for (const Case& c : cases) {
        const Answer answer = field->getFieldIndex().answerTouch(c.x, c.y, 1.5f, 25.0f, c.attacker);
        EXPECT_EQ(answer.kind, c.kind) << c.name;
        EXPECT_EQ(answer.id, c.id) << c.name;
    }
    // The point by the wall is within the near reach of the enemy in front: the wall wins there only
    // because it is drawn there.
    EXPECT_EQ(field->pickFarmerAt(180.0f, 226.0f, 25.0f, hero), front->getId());
}

// Three duties of the field towards buildings: finding one under a touch, hiding a march path
// after its time, and ending an arena level when no building is left.
TEST_F(BuildTest, TheFieldFindsBuildingsTicksTheirMarchPathsAndEndsAnArenaWithoutThem) {
    HeldBattlefield field;
    Build* barracks = place(field.get(), "barracks", buildText());
    ASSERT_NE(barracks, nullptr);
    // The touch centre is the position raised by 21; a touch counts within 1.5 radii, and only on the
    // building's picture (its 80 x 60 wall around the position): a unit beside it is not the building.
    struct Case {
        float x;
        float y;
        bool found;
    } cases[] = {{200.0f, 221.0f, true}, {200.0f, 229.5f, true},  {200.0f, 231.0f, false}, {200.0f, 280.5f, false},
                 {239.5f, 221.0f, true}, {241.0f, 221.0f, false}, {259.0f, 221.0f, false}, {261.0f, 221.0f, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(field->findBuildIdAt(c.x, c.y, 1.5f), c.found ? barracks->getId() : -1) << c.x << ", " << c.y;
    }
    EXPECT_EQ(field->findBuildAt(200.0f, 221.0f, 1.5f), barracks);

    barracks->addWaypoint({ge::GEPoint(200.0f, 200.0f), ge::GEPoint(300.0f, 200.0f)});
    ASSERT_TRUE(barracks->getMarchPath()->isShown());
    // The field keeps the id and takes over the timing. Five frames of 0.5 s make 2.5 s, with the
    // path still shown; the sixth reaches 3 s and hides it.
    field->addMarchPathBuild(barracks->getId());
    for (int frame = 0; frame < 5; ++frame) {
        field->update(0.5f);
    }
    EXPECT_TRUE(barracks->getMarchPath()->isShown());
    field->update(0.5f);
    EXPECT_FALSE(barracks->getMarchPath()->isShown()) << "3 s of half-second blocks";

    LevelSettings arena;
    // In an arena level the mission fails as soon as the field has no building left. The first
    // update, with the barracks standing, shows that the setting alone does not end it.
    arena.arenaModel = true;
    field->getLevelLoader().setSettings(arena);
    field->update(0.1f);
    EXPECT_FALSE(field->getMissionEnd().isMissionFailed()) << "a building still stands";
    barracks->onDead();
    field->update(0.1f);
    EXPECT_TRUE(field->getMissionEnd().isMissionFailed());
}

} // namespace
