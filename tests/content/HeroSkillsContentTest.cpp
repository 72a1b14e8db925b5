// Every hero's skills do what their words say when the player uses them as the battle's buttons do: the
// player taps a foe (the hero's ordered attack), then the skill button (Hero::useSkill); the skill goes
// off when its animation ends. A skill that strikes one foe wounds that foe; a sweep, burst or rain
// wounds more than the one foe among foes crowding round it; the rally raises the hero's attack; the
// pinning shot holds its foe in place and the barbed javelin slows it. Each
// foe stands still (held frozen) with life enough for the whole cast, one on the tapped foe's grid cell
// beside it and one on each neighbouring cell.
#include "BattleFixture.h"

#include "battle/Battlefield.h"
#include "world/FieldStage.h"
#include "world/GameObj.h"
#include "data/GameLib.h"
#include "scene/GameScene.h"
#include "units/AI.h"
#include "units/Farmer.h"
#include "units/Hero.h"
#include "units/Weapon.h"
#include "weapons/buffs/FreezeBuff.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using testsupport::arrange;

namespace {

using HeroSkillsContentTest = contenttest::SteppedBattleFixture;

// What a skill's words promise.
enum class Promise { OneFoe, Crowd, Rally, Pin, Slow };

struct HeroSkills {
    const char* file;
    Promise skills[Hero::kSkillCount];
};

// From the skill descriptions of the language files: "one foe", "a foe and every foe crowding it" / "a
// foe and the foes around it", "rallies the hero and every friend", "pins one foe in place", "slows one
// foe".
const HeroSkills kHeroes[] = {
    {"farmer/hero_knight.tmd", {Promise::OneFoe, Promise::Crowd, Promise::Rally}},
    {"farmer/hero_ranger.tmd", {Promise::OneFoe, Promise::Crowd, Promise::Pin}},
    {"farmer/hero_pyromancer.tmd", {Promise::OneFoe, Promise::Crowd, Promise::Crowd}},
    {"farmer/hero_brawler.tmd", {Promise::OneFoe, Promise::Crowd, Promise::Crowd}},
    {"farmer/hero_skirmisher.tmd", {Promise::OneFoe, Promise::Crowd, Promise::Slow}},
    {"farmer/hero_frostweaver.tmd", {Promise::OneFoe, Promise::Crowd, Promise::Crowd}},
};

constexpr int kFoeLife = 100000;

Farmer* unitOf(int id) {
    return GameObjManager::getInstance()->findFarmer(id);
}

TEST_F(HeroSkillsContentTest, EverySkillUsedFromItsButtonDoesWhatItsWordsSay) {
    ASSERT_TRUE(prepareCampaignPlay());
    arrange()->heroLevelCap = Hero::kMaxLevel;
    for (const HeroSkills& hero : kHeroes) {
        for (int skill = 1; skill <= Hero::kSkillCount; ++skill) {
            const Promise promise = hero.skills[skill - 1];
            SCOPED_TRACE(std::string(hero.file) + " skill " + std::to_string(skill));
            Battlefield* field = openEmptiedFirstLevel(false);
            ASSERT_NE(field, nullptr);
            // The tapped foe stands on the middle of a cell, 52 px right of the hero; the others crowd it.
            const float cellX = 13.0f * FieldStage::kCellWidth + FieldStage::kCellWidth / 2.0f;
            const float cellY = 10.0f * FieldStage::kCellHeight + FieldStage::kCellHeight / 2.0f;
            Hero* placed = field->placeHero(hero.file, cellX - 52.0f, cellY);
            ASSERT_NE(placed, nullptr);
            field->addObject(placed);
            placed->levelUp(Hero::kMaxLevel);
            const int heroId = placed->getId();
            std::vector<int> foes;
            foes.push_back(field->spawnUnit("farmer/goblin.tmd", kCampEnemy, cellX, cellY, -1, 1));
            foes.push_back(field->spawnUnit("farmer/goblin.tmd", kCampEnemy, cellX + 6.0f, cellY + 5.0f, -1, 1));
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    if (dx != 0 || dy != 0) {
                        foes.push_back(field->spawnUnit("farmer/goblin.tmd", kCampEnemy,
                                                        cellX + dx * FieldStage::kCellWidth,
                                                        cellY + dy * FieldStage::kCellHeight, -1, 1));
                    }
                }
            }
            for (int id : foes) {
                Farmer* foe = unitOf(id);
                ASSERT_NE(foe, nullptr);
                foe->setLifeMax(kFoeLife);
                foe->setLife(kFoeLife);
                foe->getAI()->holdFrozen();
            }
            step();
            Weapon* weapon = placed->getWeaponSlot().getWeapon(skill);
            ASSERT_NE(weapon, nullptr);
            const int attackBefore = placed->getWeaponSlot().getWeapon(0)->getDamageMax();

            // The tap on the foe, a second of the hero's own blows (on that foe only), then the skill.
            placed->orderAttack(foes[0], GameLayer::kHeroAttackThreat);
            for (int frame = 0; frame < 30; ++frame) {
                step();
            }
            const float moveSpeedBefore = unitOf(foes[0])->getMoveSpeed();
            std::vector<int> lifeBefore;
            for (int id : foes) {
                lifeBefore.push_back(unitOf(id)->getLife());
            }
            placed = dynamic_cast<Hero*>(GameObjManager::getInstance()->find(heroId));
            ASSERT_NE(placed, nullptr);
            ASSERT_FALSE(weapon->isCoolingDown());
            placed->useSkill(skill);
            bool fired = false;
            bool pinned = false;
            float slowest = moveSpeedBefore;
            for (int frame = 0; frame < 90; ++frame) {
                step();
                fired = fired || weapon->isCoolingDown();
                Farmer* tapped = unitOf(foes[0]);
                pinned = pinned || std::any_of(tapped->getBuffs().begin(), tapped->getBuffs().end(),
                                               [](const std::unique_ptr<Buff>& buff) {
                                                   return dynamic_cast<const FreezeBuff*>(buff.get()) != nullptr;
                                               });
                slowest = std::min(slowest, tapped->getMoveSpeed());
                if (promise == Promise::Rally && fired) {
                    break;
                }
            }
            EXPECT_TRUE(fired) << "the skill went off";
            // The hero's own blows go on during the cast: they wound the tapped foe only.
            int otherFoesWounded = 0;
            for (size_t i = 1; i < foes.size(); ++i) {
                otherFoesWounded += unitOf(foes[i])->getLife() < lifeBefore[i] ? 1 : 0;
            }
            switch (promise) {
            case Promise::OneFoe:
            case Promise::Pin:
            case Promise::Slow:
                EXPECT_LT(unitOf(foes[0])->getLife(), lifeBefore[0]);
                EXPECT_EQ(otherFoesWounded, 0);
                EXPECT_EQ(pinned, promise == Promise::Pin) << "only the pinning shot holds its foe in place";
                if (promise == Promise::Slow) {
                    EXPECT_LT(slowest, moveSpeedBefore) << "the foe is slowed";
                }
                break;
            case Promise::Crowd:
                EXPECT_GE(otherFoesWounded, 1) << "a crowd skill wounds more than the tapped foe";
                break;
            case Promise::Rally:
                EXPECT_GT(placed->getWeaponSlot().getWeapon(0)->getDamageMax(), attackBefore);
                EXPECT_EQ(otherFoesWounded, 0);
                break;
            }
            field->clearObjects();
            field->removeFromParentAndCleanup(true);
        }
    }
}

} // namespace
