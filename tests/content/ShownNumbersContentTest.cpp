// The gallery and the tower shop say what the battle does: each bestiary entry of "cfg/game.data" shows
// the numbers of the unit its description names, as the battle spawns it at the normal difficulty, and
// each tower the numbers of the trap the battle's cabinet places for it. Both screens print a record's
// texts as they stand under the captions the hero shop and the battle's hero panel also use (Life,
// Defence, Attack, Range, Rate, Move), so the texts follow the hero panel's rules.
#include "BattleFixture.h"

#include "battle/BattleHud.h"
#include "battle/Battlefield.h"
#include "buildings/Trap.h"
#include "data/GameInfo.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "hud/TrapButton.h"
#include "units/Farmer.h"
#include "units/Weapon.h"
#include "world/GameObj.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using testsupport::arrange;

namespace shownnumbers {

using ShownNumbersContentTest = contenttest::BattleFixture;

// The weapon whose numbers a unit or tower shows: the first one that deals damage, else the first
// one. A unit's own attack comes first and its specials after it, but the goblin hexer's first
// weapon is a charm that deals no damage and its dart comes after.
const Weapon* shownWeapon(const WeaponSlot& slot) {
    for (const WeaponSlot::SlotEntry& entry : slot.getEntries()) {
        if (entry.weapon != nullptr && entry.weapon->getDamageMax() > 0) {
            return entry.weapon;
        }
    }
    return slot.getWeapon(0);
}

// What a record should show for a unit or trap: its numbers as the battle's hero panel writes them, but a
// weapon that deals no damage itself (a pit or rune working through a buff) shows no attack; a tower has
// no move.
StatTexts battleNumbers(const LifeObj& body, const WeaponSlot& slot, std::optional<float> moveSpeed) {
    const Weapon* weapon = shownWeapon(slot);
    StatTexts texts = BattleHud::statTexts(body, weapon, moveSpeed.value_or(-1.0f));
    if (weapon != nullptr && weapon->getDamageMax() <= 0) {
        texts.attack.clear();
    }
    return texts;
}

// Each shown text against the battle's; "" is a row the record leaves out ("null").
void expectShown(const StatTexts& shown, const StatTexts& battle) {
    const std::pair<const char*, std::string StatTexts::*> rows[] = {
        {"life", &StatTexts::life},
        {"defense", &StatTexts::defense},
        {"attack", &StatTexts::attack},
        {"attack_range", &StatTexts::attackRange},
        {"attack_speed", &StatTexts::attackSpeed},
        {"move_speed", &StatTexts::moveSpeed},
    };
    for (const auto& [key, row] : rows) {
        EXPECT_EQ(shown.*row, battle.*row) << key;
    }
}

TEST_F(ShownNumbersContentTest, EveryGalleryEntryShowsTheNumbersOfTheUnitItNames) {
    ASSERT_TRUE(loadGameTables());
    GameLib::getInstance()->resetSelection(); // the normal difficulty, whose enemies keep their file's life
    // Each entry's unit: its description opens with the unit's name, and the unit is spawned in the
    // camp the battle gives it (an enemy's life depends on the difficulty, a boar is neutral).
    struct Case {
        int id;
        const char* name;
        const char* file;
        int camp;
    };
    const Case cases[] = {
        {3, "Militia Warrior", "farmer/militia_warrior.tmd", kCampPlayer},
        {4, "Militia Archer", "farmer/militia_archer.tmd", kCampPlayer},
        {5, "Mage", "farmer/mage.tmd", kCampPlayer},
        {6, "Priest", "farmer/priest.tmd", kCampPlayer},
        {1, "Mire Goblin", "farmer/goblin.tmd", kCampEnemy},
        {2, "Stone Troll", "farmer/troll_brute.tmd", kCampEnemy},
        {7, "Goblin Chief", "farmer/goblin_chief.tmd", kCampEnemy},
        {8, "Goblin Drummer", "farmer/goblin_drummer.tmd", kCampEnemy},
        {9, "Goblin Hexer", "farmer/goblin_hexer.tmd", kCampEnemy},
        {10, "Battering Ram", "farmer/goblin_ram.tmd", kCampEnemy},
        {11, "Goblin Warlock", "farmer/goblin_warlock.tmd", kCampEnemy},
        {12, "Wild Boar", "farmer/boar.tmd", kCampNeutral},
        {13, "Bone Caller", "farmer/bone_caller.tmd", kCampEnemy},
        {14, "Orc Archer", "farmer/orc_archer.tmd", kCampEnemy},
    };
    ASSERT_EQ(GameLib::getInstance()->getGalleries().size(), std::size(cases)) << "a new entry takes a case here";
    const std::map<unsigned, std::string> english = contenttest::languageTextsById("English");
    Battlefield* field = addBattlefield(harness::BattleStage::kLaidOut);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " (gallery " + std::to_string(c.id) + ", " + c.file + ")");
        const GalleryInfo* entry = GameLib::getInstance()->findGallery(c.id);
        ASSERT_NE(entry, nullptr);
        unsigned textId = 0;
        ASSERT_EQ(std::sscanf(entry->description.c_str(), "@%u", &textId), 1) << entry->description;
        const auto text = english.find(textId);
        ASSERT_NE(text, english.end()) << entry->description;
        EXPECT_EQ(text->second.substr(0, text->second.find(':')), c.name) << "the description names another unit";

        const int id = field->spawnUnit(c.file, c.camp, 300.0f, 240.0f, -1, -1);
        Farmer* unit = GameObjManager::getInstance()->findFarmer(id);
        ASSERT_NE(unit, nullptr);
        expectShown(entry->stats, battleNumbers(*unit, unit->getWeaponSlot(), unit->getMoveSpeed()));
    }
}

TEST_F(ShownNumbersContentTest, EveryTowerShowsTheNumbersOfTheTrapTheCabinetPlacesForIt) {
    ASSERT_TRUE(loadGameTables());
    const std::vector<TrapInfo>& towers = GameLib::getInstance()->getTraps();
    ASSERT_GE(towers.size(), 12u);
    Battlefield* field = addBattlefield(harness::BattleStage::kLaidOut);
    constexpr size_t kSlots = sizeof(PlayerRecord::towerSlots);
    // The towers go into the guard slots a cabinetful at a time; each button of the cabinet places the
    // trap file the battle builds for its tower.
    for (size_t first = 0; first < towers.size(); first += kSlots) {
        const size_t count = std::min(kSlots, towers.size() - first);
        for (size_t slot = 0; slot < kSlots; ++slot) {
            arrange()->towerSlots[slot] = static_cast<int8_t>(slot < count ? towers[first + slot].id : 0);
        }
        ASSERT_TRUE(field->getHeadsUp().loadCabinet());
        const std::vector<TrapButton*>& buttons = field->getHeadsUp().getTrapButtons();
        ASSERT_EQ(buttons.size(), count);
        for (size_t slot = 0; slot < count; ++slot) {
            const TrapInfo& tower = towers[first + slot];
            SCOPED_TRACE("tower " + std::to_string(tower.id) + " " + tower.name + ", " + buttons[slot]->getTowerFile());
            ASSERT_EQ(buttons[slot]->getTowerName(), tower.name);
            auto* trap = new Trap();
            if (!trap->loadFile(buttons[slot]->getTowerFile())) {
                delete trap;
                ADD_FAILURE() << "the trap does not load";
                continue;
            }
            trap->setCamp(kCampPlayer);
            field->addObject(trap);
            expectShown(tower.stats, battleNumbers(*trap, trap->getWeaponSlot(), std::nullopt));
        }
    }
}

} // namespace shownnumbers
