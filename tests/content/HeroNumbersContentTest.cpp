// The hero shop and the skill dialog say what the battle does: each hero's six numbers in
// "cfg/game.data" are the ones the battle's hero panel shows for that hero at level 1 (life, attack,
// attack rate and speed by the panel's own rules, defence, reach), each skill's cooldown and unlock
// level are its weapon's and its unlock rule's, and the first hero's first skill carries the name the
// level script gives it.
#include "BattleFixture.h"

#include "battle/BattleHud.h"
#include "battle/Battlefield.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "units/Hero.h"
#include "units/Weapon.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

using testsupport::arrange;

namespace heronumbers {

using HeroNumbersContentTest = contenttest::BattleFixture;

// A text of the game's tables as the English player reads it: "@id" resolved through the English
// language file's plain copy.
class EnglishTexts {
public:
    EnglishTexts() : m_texts(contenttest::languageTextsById("English")) {}
    std::string operator()(const std::string& value) const {
        unsigned id = 0;
        if (value.size() > 1 && value[0] == '@' && std::sscanf(value.c_str(), "@%u", &id) == 1) {
            const auto found = m_texts.find(id);
            return found != m_texts.end() ? found->second : "(no text " + value + ")";
        }
        return value;
    }

private:
    std::map<unsigned, std::string> m_texts;
};

std::string format(const char* pattern, double value) {
    char text[32];
    std::snprintf(text, sizeof(text), pattern, value);
    return text;
}

TEST_F(HeroNumbersContentTest, EveryHerosTableNumbersAreTheBattlesNumbers) {
    ASSERT_TRUE(loadGameTables());
    const EnglishTexts english;
    arrange()->heroLevelCap = Hero::kMaxLevel;
    const std::vector<HeroInfo>& heroes = GameLib::getInstance()->getHeroes();
    ASSERT_GE(heroes.size(), 6u);
    for (const HeroInfo& info : heroes) {
        SCOPED_TRACE(info.farmer);
        Battlefield* field = addBattlefield(harness::BattleStage::kLaidOut);
        Hero* hero = field->placeHero(info.farmer, 300.0f, 240.0f);
        ASSERT_NE(hero, nullptr);
        field->addObject(hero);
        hero->levelUp(1);
        const Weapon* attack = hero->getWeaponSlot().getWeapon(0);
        ASSERT_NE(attack, nullptr);
        // As the battle's hero panel writes them.
        const StatTexts shown = BattleHud::statTexts(*hero, attack, hero->getMoveSpeed());
        EXPECT_EQ(info.life, shown.life);
        EXPECT_EQ(info.defense, shown.defense);
        EXPECT_EQ(info.attack, shown.attack);
        EXPECT_EQ(info.attackSpeed, shown.attackSpeed);
        EXPECT_EQ(info.speed, shown.moveSpeed);
        EXPECT_EQ(info.attackRange, shown.attackRange);
        for (int skill = 0; skill < 3; ++skill) {
            SCOPED_TRACE(skill + 1);
            const Weapon* weapon = hero->getWeaponSlot().getWeapon(skill + 1);
            ASSERT_NE(weapon, nullptr);
            const HeroSkillInfo& text = info.skills[skill];
            EXPECT_EQ(english(text.cooldown), format("%0.0f s", weapon->getAttackCooldown()));
            EXPECT_EQ(english(text.unlockLevel), "Level " + std::to_string(hero->getSkillUnlockLevel(skill)));
            EXPECT_NE(english(text.name).find_first_not_of(' '), std::string::npos);
        }
        field->removeFromParentAndCleanup(true);
    }
    EXPECT_EQ(english(heroes[0].skills[0].name), "Shield Bash") << "the name the level script uses";
}

} // namespace heronumbers
