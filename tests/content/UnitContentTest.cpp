// The units and heroes as built: every unit description under farmer/ loads through the game's own
// loaders with the view, weapons, AI, vision, bar and death sounds a battle needs; the heroes of the
// game table load with their ten levels and skills; unit file names are unique (a view's animations
// are cached under its file name); the restrain and experience rows name real units.
#include "BattleFixture.h"

#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "base/GEAutoreleasePool.h"
#include "battle/Battlefield.h"
#include "world/VisionMask.h"
#include "data/Experience.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "nodes/GEScene.h"
#include "units/AI.h"
#include "units/AVata.h"
#include "units/Farmer.h"
#include "units/Hero.h"
#include "units/Weapon.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using testsupport::arrange;

namespace {

// The unit descriptions of the data folder: every ".tmd" under farmer/, as resource paths.
std::vector<std::string> unitFiles() {
    std::vector<std::string> files;
    for (const std::string& file : contenttest::filesUnder(contenttest::dataPath("farmer/"))) {
        if (contenttest::endsWith(file, ".tmd")) {
            // The listing gives paths below farmer/, so the prefix is put back to form the path
            // that loadFile takes.
            files.push_back("farmer/" + file);
        }
    }
    return files;
}

// Gives each test a battlefield with its grid and layers but no level, so no script or wave adds
// units; the tests build units directly.
class UnitContentTest : public contenttest::BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        // A fatal failure here ends the set-up before field is set, and gtest then skips the test
        // body, so no test runs with a null field.
        ASSERT_TRUE(loadGameTables());
        field = addBattlefield();
        field->initGrid();
        field->loadLayers();
    }
    // What every fighting unit needs from its description, checked on a loaded unit.
    static void expectBattleReady(Farmer& unit, const std::string& file) {
        SCOPED_TRACE(file);
        Avata* view = unit.getAvata();
        // A fatal check ends only this helper, not the test that called it; it guards the
        // dereferences further down in this function.
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->getSprite(), nullptr);
        const AnimationSet* set = view->getAnimationSet();
        for (const char* name : {"idle", "walk", "attack_start", "attack_over", "dead"}) {
            EXPECT_NE(set->findAnimation(name), nullptr) << name;
        }
        EXPECT_TRUE(set->isRepeat(AVATA_WALK));
        // A swing and a death are played once, so these three must not carry the repeat flag that
        // walking needs. The flag of idle is left unchecked.
        for (int action : {AVATA_ATTACK_START, AVATA_ATTACK_OVER, AVATA_DEAD}) {
            EXPECT_FALSE(set->isRepeat(action)) << "a one-shot action repeats: " << action;
        }
        ASSERT_NE(unit.getAI(), nullptr);
        EXPECT_TRUE(unit.getAI()->getDelegate()->hasFindTargetThinkTime);
        EXPECT_NE(unit.getVision(), nullptr);
        EXPECT_FALSE(unit.getWeaponSlot().getEntries().empty());
        // A filled slot is not enough: an entry may sit outside the roll, as the heroes' skills do
        // with a low of -1. The total weight shows that at least one weapon can be picked.
        EXPECT_GT(unit.getWeaponSlot().getTotalWeight(), 0) << "the unit has a weapon its AI rolls";
        EXPECT_GT(unit.getDeathSounds().getCount(), 0u);
        EXPECT_NE(unit.getBloodBar().getRoot(), nullptr);
        EXPECT_GT(unit.getLifeMax(), 0);
    }
    Battlefield* field = nullptr;
};

// Each file passes the name check first; all but the heroes are then looked up in the camp table,
// loaded and checked. The names gathered on the way serve afterwards to check both sides of the
// restrain table.
TEST_F(UnitContentTest, EveryUnitLoadsReadyForBattleAndUnitFileNamesAreUnique) {
    // The camp each unit fights for; a new unit description takes a line here.
    const std::map<std::string, int> camps = {
        {"goblin.tmd", kCampEnemy},           {"goblin_chief.tmd", kCampEnemy},    {"goblin_ram.tmd", kCampEnemy},
        {"orc_archer.tmd", kCampEnemy},       {"troll_slinger.tmd", kCampEnemy},   {"boar.tmd", kCampNeutral},
        {"militia_warrior.tmd", kCampPlayer}, {"militia_archer.tmd", kCampPlayer}, {"mage.tmd", kCampPlayer},
        {"priest.tmd", kCampPlayer},          {"orc_shaman.tmd", kCampEnemy},      {"goblin_warlock.tmd", kCampEnemy},
        {"goblin_hexer.tmd", kCampEnemy},     {"troll_brute.tmd", kCampEnemy},     {"goblin_drummer.tmd", kCampEnemy},
        {"bone_caller.tmd", kCampEnemy}};
    std::set<std::string> names;
    int units = 0;
    for (const std::string& file : unitFiles()) {
        const std::string name = tools::fileNameOf(file);
        // The set is keyed by bare file name, so equal names in two different subfolders of
        // farmer/ are caught as well.
        EXPECT_TRUE(names.insert(name).second) << "two unit descriptions named " << name;
        // Heroes are skipped only after their names are recorded: they are loaded in the next
        // test, but a restrain row may still name one.
        if (name.compare(0, 5, "hero_") == 0) {
            continue;
        }
        const auto camp = camps.find(name);
        // This has to be fatal, because the iterator is dereferenced in the next step.
        ASSERT_NE(camp, camps.end()) << file << " has no camp in this test";
        Farmer unit(camp->second);
        ASSERT_TRUE(unit.loadFile(file)) << file;
        // The type name keeps the extension, as in goblin.tmd, and is the same key that the
        // experience and restrain tables use.
        EXPECT_EQ(unit.getTypeName(), name);
        expectBattleReady(unit, file);
        // Neutral units count here too, so the boar must pay experience just like the enemies.
        if (camp->second != kCampPlayer) {
            EXPECT_GT(Experience::getInstance()->getExp(name, 1), 0) << name << " pays no experience";
        }
        ++units;
    }
    // Every unit counted was found in the table and names are unique, so equal totals mean that no
    // table line lacks its file. With 16 lines and one description deleted, this compares 15 with
    // 16.
    EXPECT_EQ(units, int(camps.size()));

    // The custom deleter frees the whole tree even when a fatal check below leaves the test early.
    std::unique_ptr<GK::ObjectCD, void (*)(GK::ObjectCD*)> restrain(GK::loadCDFile(Battlefield::kRestrainFile, 0),
                                                                    GK::freeCD);
    ASSERT_NE(restrain, nullptr);
    // The table has two levels: a child of the root names the attacker, and that child's own
    // children name its targets.
    for (const auto& type : restrain->children) {
        std::string attacker;
        ASSERT_TRUE(type->getString("restrain_type", attacker));
        EXPECT_EQ(names.count(attacker), 1u) << "restrain row of no unit: " << attacker;
        for (const auto& target : type->children) {
            std::string victim;
            ASSERT_TRUE(target->getString("restrain_target", victim));
            EXPECT_EQ(names.count(victim), 1u) << "restrain target of no unit: " << victim;
        }
    }
}

TEST_F(UnitContentTest, TheHeroesOfTheGameTableLoadWithTenLevelsAndThreeSkills) {
    // The player's record limits hero levels, so the cap is lifted first to let levelUp reach
    // every level in the loop below.
    arrange()->heroLevelCap = Hero::kMaxLevel;
    int heroes = 0;
    // The loop ends at the first position for which the table returns null; the count after it
    // shows that it did not end too soon.
    for (int position = 0; const HeroInfo* info = GameLib::getInstance()->getHeroAt(position); ++position) {
        SCOPED_TRACE(info->farmer);
        Hero hero;
        field->setHeroId(hero.getId());
        ASSERT_TRUE(hero.loadFile(info->farmer));
        expectBattleReady(hero, info->farmer);
        // These two come on top of the five actions shared by all units, since the skills checked
        // below start with AVATA_SKILL_START.
        for (const char* name : {"skill_start", "skill_over"}) {
            EXPECT_NE(hero.getAvata()->getAnimationSet()->findAnimation(name), nullptr) << name;
        }
        EXPECT_GT(hero.getGoSounds().getCount(), 0u);
        EXPECT_EQ(hero.getLevels().size(), size_t(Hero::kMaxLevel));
        // Starting from zero, level 1 only needs some life, while each later level must exceed the
        // one before it.
        int lastLife = 0;
        for (int level = 1; level <= Hero::kMaxLevel; ++level) {
            SCOPED_TRACE(level);
            hero.levelUp(level);
            ASSERT_EQ(hero.getLevel(), level);
            EXPECT_GT(hero.getLifeMax(), lastLife) << "every level adds life";
            lastLife = hero.getLifeMax();
            const auto& entries = hero.getWeaponSlot().getEntries();
            // Fatal, since the entries are indexed up to kSkillCount below. Entry 0 is the attack
            // and the skills follow from 1.
            ASSERT_EQ(entries.size(), 1u + Hero::kSkillCount) << "the attack and three skills";
            EXPECT_GT(entries[0].high - entries[0].low, 0) << "the attack is rolled";
            for (int skill = 1; skill <= Hero::kSkillCount; ++skill) {
                const Weapon* weapon = entries[size_t(skill)].weapon;
                EXPECT_EQ(entries[size_t(skill)].low, -1) << "a skill is cast, never rolled";
                EXPECT_FALSE(weapon->getIconNormal().empty());
                EXPECT_FALSE(weapon->getIconSelected().empty());
                EXPECT_GT(weapon->getAttackCooldown(), 0.0f);
                EXPECT_GT(weapon->getLevel(), 0);
                EXPECT_EQ(weapon->getAnim(), AVATA_SKILL_START);
            }
        }
        // The hero stands at the top level after the loop, where the next level's experience is a
        // fixed constant instead of a table value.
        EXPECT_EQ(hero.getNextLevelExp(), Hero::kLastLevelExp);
        for (int skill = 0; skill < Hero::kSkillCount; ++skill) {
            EXPECT_GE(hero.getSkillUnlockLevel(skill), 1);
            EXPECT_LE(hero.getSkillUnlockLevel(skill), Hero::kMaxLevel);
        }
        // The hero is destroyed at the end of this pass, so the field must drop its id before
        // that.
        field->setHeroId(-1);
        ++heroes;
    }
    EXPECT_EQ(heroes, 6);
}

} // namespace
