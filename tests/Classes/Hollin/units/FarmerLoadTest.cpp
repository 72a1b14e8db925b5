/*
 * Checks how units and heroes are built from description texts and how they then behave on a
 * battlefield. Each test writes a description under a temporary resource root, loads it into a
 * unit, and compares the unit's values, log lines, drawn pixels or movement with expected numbers.
 * Settings, difficulty, caches and the player's record are shared between tests, so the fixture
 * and the hero test put back what they change. Most tests hold a battlefield for their whole
 * length, and units on the stack sit in inner scopes or are declared after it, so they are
 * destroyed before it.
 */
#include "units/Farmer.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "DescriptionCompiler.h"
#include "ImageFixtures.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "UnitTestData.h"
#include "app/GameSettings.h"
#include "base/GEArray.h"
#include "base/GEAutoreleasePool.h"
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "battle/HeroRevival.h"
#include "world/VisionMask.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "units/Hero.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <memory>
#include <string>
#include <vector>

using testsupport::arrange;

namespace {

using unittest::heroText;
using unittest::kSlot;
using unittest::unitText;

// Fixture for the load tests: it gives every test the same difficulty factor and unit resources.
// The base fixture is set up first and torn down last, so the clean-up in between still runs with
// it in place.
class FarmerLoadTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        m_saved = gameSettings();
        // The factor differs from 1 so that its use shows: with a text life of 100, an enemy loads
        // with 100 * 1.5 = 150, while a player's unit stays at 100.
        gameSettings().difficult_blood_factory_normal = 1.5f;
        unittest::writeUnitResources(root);
    }
    void TearDown() override {
        gameSettings() = m_saved;
        // Only the settings were copied in SetUp; the difficulty goes back to the fixed value 1
        // whatever a test left there.
        GameLib::getInstance()->difficulty = 1;
        purgeAnimationCaches();
        // Descriptions are cached by the loader, and file names are reused across tests, so the
        // cache is emptied before another test can write its own texts.
        GK::clearCDCache();
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    // Loads the CD text at `path` as a description and the unit from its root.
    bool load(Farmer& unit, const std::string& path, const std::string& text) {
        return unittest::loadUnit(unit, root, path, text);
    }
    battletest::ResourceRoot root;
    // Copy of the whole settings object as it stood before the test, written back in TearDown.
    GameSettings m_saved;
};

// The first argument of unitText names a key to leave out and the second adds lines. The complete
// text therefore shows the defaults, the added lines show the optional keys, and an omitted key or
// an absent mask image must make the load return false with a logged reason.
TEST_F(FarmerLoadTest, ADescriptionSetsTheUnitAndAMissingKeyFailsTheLoad) {
    battletest::HeldBattlefield field;
    {
        Farmer enemy(kCampEnemy);
        ASSERT_TRUE(load(enemy, "farmer/goblin.gk", unitText("", "")));
        EXPECT_EQ(enemy.getTypeName(), "goblin.gk");
        EXPECT_EQ(enemy.getDescriptionPath(), "farmer/goblin.gk");
        EXPECT_FALSE(enemy.isWarrior());
        EXPECT_EQ(enemy.getLifeMax(), 150) << "an enemy's life follows the difficulty";
        EXPECT_EQ(enemy.getLife(), 150);
        EXPECT_FLOAT_EQ(enemy.getDefence(), 3.0f);
        EXPECT_FLOAT_EQ(enemy.getMoveSpeed(), 1.5f);
        EXPECT_TRUE(enemy.prefersNearest());
        EXPECT_FLOAT_EQ(enemy.getLootFactor(), 2.0f);
        EXPECT_FLOAT_EQ(enemy.getRadius(), 18.0f);
        EXPECT_FLOAT_EQ(enemy.getBeAttackedRadius(), 15.0f);
        EXPECT_FLOAT_EQ(enemy.getLifeTime(), -1.0f) << "no \"dead_time\": lives until killed";
        EXPECT_FALSE(enemy.isUntargetable());
        EXPECT_EQ(enemy.getBloodBar().getRoot(), nullptr) << "\"blood_bar_y\" 0 builds no bar";
        // A failed ASSERT leaves the test here, before the next line dereferences the AI.
        ASSERT_NE(enemy.getAI(), nullptr);
        EXPECT_FLOAT_EQ(enemy.getAI()->getFindTargetCountdown(), 2.0f);
        EXPECT_NE(enemy.getVision(), nullptr);
        EXPECT_EQ(enemy.getWeaponSlot().getEntries().size(), 1u);
        EXPECT_EQ(enemy.getWeaponSlot().getOwnerId(), enemy.getId());
        EXPECT_EQ(enemy.getNode()->getChildByTag(Farmer::kCampFlagTag), nullptr) << "camp 1 has no flag";
    }
    {
        Farmer player(kCampPlayer);
        // The two added keys are read against the defaults of the enemy above: GOD=true turns
        // isUntargetable from false to true, and dead_time=10 replaces the life time of -1.
        ASSERT_TRUE(load(player, "farmer/militia_warrior.gk", unitText("", "GOD=true\ndead_time=10\n")));
        EXPECT_TRUE(player.isWarrior());
        EXPECT_EQ(player.getLifeMax(), 100) << "a player unit ignores the difficulty";
        EXPECT_TRUE(player.isUntargetable());
        EXPECT_FLOAT_EQ(player.getLifeTime(), 10.0f);
        EXPECT_NE(player.getNode()->getChildByTag(Farmer::kCampFlagTag), nullptr);
    }
    {
        Farmer folder(kCampPlayer);
        ASSERT_TRUE(load(folder, "farmer/warrior/archer.gk", unitText("", "")));
        EXPECT_FALSE(folder.isWarrior()) << "only the file name makes a warrior";
    }
    {
        gktest::LogCapture log;
        Farmer unit(kCampEnemy);
        EXPECT_FALSE(load(unit, "farmer/bloodless.gk", unitText("blood", "")));
        EXPECT_NE(log.all().find("Can't found the value:[blood]"), std::string::npos) << log.all();
    }
    {
        gktest::LogCapture log;
        Farmer unit(kCampEnemy);
        std::string text = unitText("", "");
        // The count 17 is the length of "farmer/vision.png" and must change with that name. If the
        // text no longer held the name, find would give npos and replace would throw, so the test
        // cannot pass on an unchanged text.
        text.replace(text.find("farmer/vision.png"), 17, "farmer/none.png");
        EXPECT_FALSE(load(unit, "farmer/blind.gk", text));
        EXPECT_NE(log.all().find("Vision load failed! farmer/none.png"), std::string::npos) << log.all();
    }
}

TEST_F(FarmerLoadTest, TheCampFlagFollowsTheCampBothWays) {
    // A charm moves a unit between camps and reloads its flag: the flag under its feet must show the camp
    // it fights for now, also when that camp has no flag.
    battletest::HeldBattlefield field;
    // Each row loads a unit in one camp and then walks it through others. Starting from both camps
    // covers a flag that has to be removed as well as one that has to be created, and coming back
    // to a camp covers a repeated reload.
    struct Case {
        int loadedCamp;
        std::vector<int> camps;
    } cases[] = {
        {kCampPlayer, {kCampEnemy, kCampPlayer, kCampEnemy}},
        {kCampEnemy, {kCampPlayer, kCampEnemy}},
    };
    for (const Case& c : cases) {
        Farmer unit(c.loadedCamp);
        ASSERT_TRUE(load(unit, "farmer/militia.gk", unitText("", "")));
        for (int camp : c.camps) {
            SCOPED_TRACE(testing::Message() << "loaded in camp " << c.loadedCamp << ", now camp " << camp);
            unit.setCamp(camp);
            // The reload reports success for the camp without a flag too; having nothing to show
            // is not a failure.
            EXPECT_TRUE(unit.reloadFootCampFlag());
            // The children are counted rather than looked up by tag, because a lookup yields a
            // single child and would hide an old flag left beside the new one. A node without a
            // child array counts as zero flags.
            int flags = 0;
            if (ge::GEArray* children = unit.getNode()->getChildren()) {
                for (unsigned int i = 0; i < children->count(); ++i) {
                    auto* child = static_cast<ge::GENode*>(children->objectAtIndex(i));
                    flags += child->getTag() == Farmer::kCampFlagTag ? 1 : 0;
                }
            }
            EXPECT_EQ(flags, camp == kCampEnemy ? 0 : 1) << "camp 1 shows no flag, the others exactly one";
        }
    }
}

// The "Performance" information lines of a load: the sections timed on the way, then the whole call.
std::vector<std::string> performanceLines(const gktest::LogCapture& log) {
    std::vector<std::string> lines;
    for (const gktest::LogCapture::Entry& entry : log.entries()) {
        // 95 characters from the scan plus the terminating zero fill the buffer exactly, so the
        // width in both formats has to follow its size.
        char name[96] = {};
        float seconds = -1.0f;
        // A "function" line does not match here: the scan reads "function" as the name, then
        // expects "(" but finds the function's name, and returns 1 instead of 2. It falls through
        // to the second format, which overwrites the name.
        if (entry.level == "INF" && std::sscanf(entry.line.c_str(), "Performance: %95[^ ] (%f)", name, &seconds) == 2) {
            lines.push_back(name);
        } else if (entry.level == "INF" &&
                   std::sscanf(entry.line.c_str(), "Performance: function %95[^ ] (%f)", name, &seconds) == 2) {
            lines.push_back(std::string("function ") + name);
        } else {
            continue;
        }
        // The time itself varies from run to run, so it is only held to a plausible range and left
        // out of the returned names.
        EXPECT_GE(seconds, 0.0f) << entry.line;
        EXPECT_LT(seconds, 5.0f) << entry.line;
    }
    return lines;
}

// The list of lines shows how far a load came. Without its mask image it stops after Load_Avata,
// and without max_life it stops after Load_BloadBar; the section that failed leaves no line, but
// the closing function line appears in all three cases.
TEST_F(FarmerLoadTest, ALoadTimesEachSectionThatSucceedsAndTheWholeCallEvenWhenItFails) {
    battletest::HeldBattlefield field;
    std::string blind = unitText("", "");
    blind.replace(blind.find("farmer/vision.png"), 17, "farmer/none.png");
    struct Case {
        const char* path;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"farmer/timed.gk",
         unitText("", ""),
         {"Load_Avata", "Load_AI", "Load_WeaponSlot", "Load_Bload", "Load_BloadBar", "Load_OTHER",
          "function Farmer::loadTMD(timed.gk)"}},
        {"farmer/blind.gk", blind, {"Load_Avata", "function Farmer::loadTMD(blind.gk)"}},
        {"farmer/lifeless.gk",
         unitText("max_life", ""),
         {"Load_Avata", "Load_AI", "Load_WeaponSlot", "Load_Bload", "Load_BloadBar",
          "function Farmer::loadTMD(lifeless.gk)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        gktest::LogCapture log;
        Farmer unit(kCampEnemy);
        load(unit, c.path, c.text);
        // Whole vectors are compared, so a missing, extra or reordered line fails the test.
        EXPECT_EQ(performanceLines(log), c.lines) << log.all();
    }
}

TEST_F(FarmerLoadTest, TheVisionDrawingTintsTheMaskCellsAroundTheUnitsCellAndNothingElse) {
    battletest::HeldBattlefield field;
    // A 3 x 3 mask (red 0 marks a cell; rows from the top) of its centre, the cell right of it and the
    // cell above it.
    std::vector<uint8_t> rgba(3 * 3 * 4, 255);
    // Pixel index is row * 3 + column: 4 is row 1, column 1 (the centre), 5 is row 1, column 2
    // (right of it), and 1 is row 0, column 1 (above it). Four bytes make a pixel, so index * 4 is
    // its red byte.
    for (const int pixel : {4, 5, 1}) {
        rgba[pixel * 4] = 0;
    }
    root.write("farmer/sight.png", imagefixtures::encodeRgbaPng(3, 3, rgba));
    std::string text = unitText("", "");
    text.replace(text.find("farmer/vision.png"), 17, "farmer/sight.png");
    Farmer unit(kCampPlayer);
    ASSERT_TRUE(load(unit, "farmer/seer.gk", text));

    director->setProjection(ge::kGEDirectorProjection2D);
    // Gives the pixel in the middle of a cell, away from the cell's edges. It uses field
    // coordinates directly as pixel coordinates, which is why the 2D projection is set first.
    const auto cellCentre = [this](int column, int row) {
        return readPixel(column * Battlefield::kCellWidth + Battlefield::kCellWidth / 2,
                         row * Battlefield::kCellHeight + Battlefield::kCellHeight / 2);
    };
    const testsupport::RGBA black = {0, 0, 0, 255};
    clear(0.0f, 0.0f, 0.0f);
    unit.debugDrawVision();
    EXPECT_TRUE(testsupport::pixelNear(cellCentre(10, 8), black)) << "a unit off the grid draws nothing";

    // A grid cell is one number, row * columns + column, so this is column 10, row 8. Until it is
    // set, the unit has no cell for the mask to be centred on.
    unit.setGridCell(8 * Battlefield::kColumns + 10);
    clear(0.0f, 0.0f, 0.0f);
    unit.debugDrawVision();
    // Field rows count upwards while image rows count downwards: the mask pixel above the centre
    // lands on row 9, not 7. The untinted cells are the neighbours left, below and diagonally up
    // right, which would light up if the mask were mirrored or filled as a block.
    struct Cell {
        int column, row;
        bool tinted;
    } cells[] = {{10, 8, true}, {11, 8, true}, {10, 9, true}, {9, 8, false}, {10, 7, false}, {11, 9, false}};
    for (const Cell& cell : cells) {
        SCOPED_TRACE(testing::Message() << "cell " << cell.column << "," << cell.row);
        const testsupport::RGBA pixel = cellCentre(cell.column, cell.row);
        if (cell.tinted) {
            // On a black background the tint shows as blue alone, so red and green must stay at
            // zero.
            EXPECT_GT(pixel.b, 0) << pixel;
            EXPECT_EQ(pixel.r, 0) << pixel;
            EXPECT_EQ(pixel.g, 0) << pixel;
        } else {
            EXPECT_TRUE(testsupport::pixelNear(pixel, black));
        }
    }
    EXPECT_TRUE(noGLError());
}

// Unit and target start 200 apart on the same height, outside both ranges, so the unit has to
// walk. With radius 40 the attack job carries an offset to a point on the circle; with 60 it heads
// for the centre, and its y must therefore remain exactly 100.
TEST_F(FarmerLoadTest, AMeleeUnitApproachesAPointOnItsRangeCircleAndARangedOneWalksStraightIn) {
    battletest::HeldBattlefield field;
    struct Case {
        const char* radius;
        bool melee;
    } cases[] = {{"40", true}, {"60", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        std::string text = unitText("", "");
        text.replace(text.find("attack_radius=40"), 16, std::string("attack_radius=") + c.radius);
        auto* unit = new Farmer(kCampEnemy);
        ASSERT_TRUE(load(*unit, std::string("farmer/reach") + c.radius + ".gk", text));
        unit->setMoveSpeed(1.0f);
        unit->setPosition(100.0f, 100.0f);
        field->addObject(unit);
        auto* target = new battletest::FakeLife(300.0f, 100.0f);
        target->setCamp(kCampPlayer);
        field->addObject(target);
        // A fixed seed makes anything drawn from std::rand the same in each run and for both
        // cases.
        std::srand(7);
        unit->getAI()->addJob(std::make_unique<AttackJob>(target->getId(), false), true, false);
        // At most 60 steps of 0.05 make 3 seconds of AI time. The loop ends early once the unit is
        // no longer ready, which is the sign that it has begun its attack; if it never arrives,
        // the check below fails instead of the test hanging.
        for (int frame = 0; frame < 60 && unit->isReady(); ++frame) {
            unit->getAI()->update(0.05f);
        }
        EXPECT_FALSE(unit->isReady()) << "in reach, the unit attacks";
        EXPECT_EQ(unit->getLastTargetId(), target->getId());
        const float dx = unit->getPositionX() - 300.0f;
        const float dy = unit->getPositionY() - 100.0f;
        const float distance = std::sqrt(dx * dx + dy * dy);
        const float range = std::stof(c.radius);
        EXPECT_LE(distance, range + 1.0f);
        if (c.melee) {
            // The cast relies on the attack job still being at the front of the queue, where it
            // stays while the attack runs.
            auto* job = static_cast<AttackJob*>(unit->getAI()->getJobs().front().get());
            EXPECT_NEAR(std::hypot(job->getOffsetX(), job->getOffsetY()), range, 1.5f) << "a point on the circle";
        } else {
            EXPECT_FLOAT_EQ(unit->getPositionY(), 100.0f) << "straight toward the target's centre";
            // Together with the upper limit, a range of 60 accepts a stop between 53 and 61. A
            // unit that walked on to the target's centre would fall below it.
            EXPECT_GE(distance, range - 7.0f) << "stops once in range";
        }
        // Both objects leave the field before the next case, so its unit meets a single target.
        field->removeObject(unit, true, true);
        field->removeObject(target, true, true);
    }
}

TEST_F(FarmerLoadTest, SpawnedUnitsLoadTheirLowerCasedFileAndAFailedOneIsGoneAtOnce) {
    battletest::HeldBattlefield field;
    // The text is compiled to the binary form and stored under a lower-case name. The spawn call
    // then asks for it in mixed case, so it can only succeed on a case-sensitive file system if
    // the path is lowered first.
    root.write("farmer/goblin.cd", unitText("", ""));
    std::string bytes;
    ASSERT_TRUE(GK::compileDescriptionFile("farmer/goblin.cd", bytes));
    root.write("farmer/goblin.tmd", bytes);

    const int id = field->spawnUnit("Farmer/Goblin.TMD", kCampPlayer, 120.0f, 80.0f, -1, 2);
    // The spawn returns an id, not a pointer. The object is looked up by it, and the cast gives
    // null for anything that is not a Farmer.
    auto* unit = dynamic_cast<Farmer*>(GameObjManager::getInstance()->find(id));
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(field->getFieldIndex().contains(unit));
    EXPECT_EQ(unit->getTypeName(), "goblin.tmd");
    EXPECT_FLOAT_EQ(unit->getPositionX(), 120.0f);
    EXPECT_EQ(unit->getProduceLevel(), 2);
    float gx = 0.0f;
    float gy = 0.0f;
    // The guard point begins at the place of the spawn, (120, 80).
    unit->getGuardPoint(&gx, &gy);
    EXPECT_FLOAT_EQ(gx, 120.0f);
    EXPECT_FLOAT_EQ(gy, 80.0f);
    // The goblin joined the player's camp, so the enemy count is 0 before the failing spawn, and
    // the same 0 afterwards shows that the failed unit was not left in the count.
    EXPECT_EQ(Farmer::getCampCount(kCampEnemy), 0);
    EXPECT_EQ(field->spawnUnit("farmer/none.tmd", kCampEnemy, 0.0f, 0.0f, -1, -1), -1);
    EXPECT_EQ(Farmer::getCampCount(kCampEnemy), 0) << "a unit that does not load does not count";

    struct Case {
        const char* path;
        bool allowed;
    } cases[] = {{"farmer/goblin.tmd", true}, {"farmer/", false},         {"/farmer/goblin.tmd", false},
                 {"cfg/game.data", false},    {"farmer/../cfg/x", false}, {"farmer/a\\..\\b", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Battlefield::isPeerUnitPath(c.path), c.allowed) << c.path;
    }
}

TEST_F(FarmerLoadTest, AHeroLevelsByItsRecordsUpToTheCapAndCountsDownItsRevival) {
    battletest::HeldBattlefield field;
    PlayerInfo* player = PlayerInfo::getInstance();
    const int savedCap = player->record().heroLevelCap;
    arrange(player)->heroLevelCap = 10;
    {
        // A hero's weapons come from its level records alone: it needs no slot of its own.
        std::string text = heroText(10, "<begin=UnlockSkill>\nname=u\nlevel=3\nindex=1\n<end>\n");
        // The slot text occurs in the level records as well, so the search runs from the end to
        // remove the last one, the hero's own.
        text.erase(text.rfind(kSlot), std::string(kSlot).size());
        Hero hero;
        ASSERT_TRUE(load(hero, "farmer/hero_knight.gk", text));
        field->setHeroId(hero.getId());
        ASSERT_NE(hero.getWeaponSlot().getWeapon(0), nullptr);
        EXPECT_NE(hero.getNode()->getChildByTag(Farmer::kCampFlagTag), nullptr) << "the hero's green marker";
        EXPECT_TRUE(hero.isSkillUnlocked(0)) << "a skill without an unlock node is open from the start";
        EXPECT_FALSE(hero.isSkillUnlocked(1));
        EXPECT_FALSE(hero.isSkillUnlocked(3));
        // Level 1's slot is the one loaded with the hero: the first level-up keeps it (and its cooldown).
        hero.getWeaponSlot().getWeapon(0)->startCooldown();
        hero.levelUp(1);
        EXPECT_GT(hero.getWeaponSlot().getWeapon(0)->getReadyTime(), 0.0f);
        EXPECT_EQ(hero.getLevel(), 1);
        EXPECT_EQ(hero.getLifeMax(), 110) << "base 100 + record 1's 10";
        EXPECT_FLOAT_EQ(hero.getDefence(), 3.0f) << "int(3 + 0.5)";
        EXPECT_EQ(hero.getNextLevelExp(), 200);
        // Levels can be skipped. Life becomes 100 + 40 = 140 from record 4 alone, where adding it
        // to record 1 would give 150; defence is int(3 + 2) = 5. Skill 1, which opens at level 3,
        // is open now.
        hero.levelUp(4);
        EXPECT_FLOAT_EQ(hero.getWeaponSlot().getWeapon(0)->getReadyTime(), 0.0f) << "level 4's own slot";
        EXPECT_EQ(hero.getLifeMax(), 140) << "records replace, never add up";
        EXPECT_EQ(hero.getLife(), 140);
        EXPECT_FLOAT_EQ(hero.getDefence(), 5.0f);
        EXPECT_FLOAT_EQ(hero.getMoveSpeed(), 1.9f);
        EXPECT_TRUE(hero.isSkillUnlocked(1));
        hero.levelUp(3);
        EXPECT_EQ(hero.getLevel(), 4) << "never down";
        hero.levelUp(10);
        EXPECT_EQ(hero.getNextLevelExp(), Hero::kLastLevelExp);
    }
    {
        // 130 experience over a threshold of 100 is one level, the surplus lost; the cap holds.
        arrange(player)->heroLevelCap = 3;
        Hero hero;
        ASSERT_TRUE(load(hero, "farmer/hero_knight.gk", heroText(10, "")));
        field->setHeroId(hero.getId());
        field->setHeroLevel(1);
        hero.levelUp(1);
        // One message of 230 points raises the level by one and leaves both the hero's and the
        // field's count at 0. The 50 points sent next do not reach the following threshold, so
        // they stay in the field's count.
        GameObj::sendMessageTo(hero.getId(), -1, GOMSG_ADD_EXP, 230, 0);
        hero.update(0.1f);
        EXPECT_EQ(hero.getLevel(), 2);
        EXPECT_EQ(hero.getExp(), 0);
        EXPECT_EQ(field->getHeroExp(), 0);
        GameObj::sendMessageTo(hero.getId(), -1, GOMSG_ADD_EXP, 50, 0);
        hero.update(0.1f);
        EXPECT_EQ(hero.getLevel(), 2);
        EXPECT_EQ(field->getHeroExp(), 50);
        GameObj::sendMessageTo(hero.getId(), -1, GOMSG_ADD_EXP, 5000, 0);
        // Several updates give the hero the chance to rise more than once, so that stopping at 3
        // is due to the cap.
        for (int frame = 0; frame < 5; ++frame) {
            hero.update(0.1f);
        }
        EXPECT_EQ(hero.getLevel(), 3) << "the cap holds";
        arrange(player)->heroLevelCap = 0;
        EXPECT_EQ(Hero::levelCap(), 1) << "a cap below 1 counts as 1";
    }
    {
        // The expected times fit 10 + 5 * level: 15, 25 and 60 seconds. The hero is neither loaded
        // nor levelled here, so the countdown follows the level stored in the field, and setting
        // its life to 0 is what starts it.
        struct Case {
            int level;
            int seconds;
        } cases[] = {{1, 15}, {3, 25}, {10, 60}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.level);
            Hero hero;
            field->setHeroLevel(c.level);
            hero.setLife(0);
            EXPECT_FLOAT_EQ(field->getRevival().getReliveCountdown(), float(c.seconds));
        }
    }
    {
        gktest::LogCapture log;
        Hero shortTable;
        // Nine level records are one too few; the same text with ten loads in the blocks above.
        EXPECT_FALSE(load(shortTable, "farmer/hero_short.gk", heroText(9, "")));
        Hero badIndex;
        // Here the table is complete and only the skill index 3 is out of range, so the failure
        // and its log line come from the unlock node.
        EXPECT_FALSE(load(badIndex, "farmer/hero_bad.gk",
                          heroText(10, "<begin=UnlockSkill>\nname=u\nlevel=2\nindex=3\n<end>\n")));
        EXPECT_NE(log.all().find("Hero unlock skill index invalid! level:2 index:3"), std::string::npos) << log.all();
    }
    arrange(player)->heroLevelCap = savedCap;
}

} // namespace
