// The shipped guard tower and build site as built: the tower the game data names loads in its binary
// form, and on a battlefield it aims at an enemy in range, its picture's "open_fire" raises the shot, the
// arrow flies and hits, and the tower pays its life for it; a site shows its picture and runs its clock.
#include "BattleFixture.h"

#include "ObjectCD.h"
#include "TMDNode.h"
#include "app/GameSettings.h"
#include "base/GEArray.h"
#include "battle/Battlefield.h"
#include "battle/UIEventSystem.h"
#include "buildings/BuildBase.h"
#include "buildings/Trap.h"
#include "data/GameLib.h"
#include "nodes/GEActionManager.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "units/Farmer.h"
#include "weapons/MagicBall.h"
#include "weapons/WeaponLauncher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The magic balls anywhere below the node.
int countBalls(ge::GENode* node) {
    // The node itself counts too, and the cast also matches classes derived from MagicBall. A null
    // child array ends the descent, so a leaf returns just its own 0 or 1.
    int count = dynamic_cast<MagicBall*>(node) != nullptr ? 1 : 0;
    ge::GEArray* children = node->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        count += countBalls(static_cast<ge::GENode*>(children->objectAtIndex(i)));
    }
    return count;
}

using TowerContentTest = contenttest::BattleFixture;

TEST_F(TowerContentTest, TheArrowTowerShootsAnEnemyInRangeAndASiteRunsItsClock) {
    // The tables must be in before findTrap below can return a record, and the record supplies the
    // path the tower loads from.
    ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data"));
    GK::ObjectCD* config = GK::loadCDFile("cfg/game.cfg", 0);
    ASSERT_NE(config, nullptr);
    std::string failure;
    // The result is kept and the tree freed before the assertion, because a failed ASSERT returns
    // from the test at once and would skip the free.
    const bool configured = gameSettings().load(*config, failure);
    GK::freeCD(config);
    ASSERT_TRUE(configured) << failure;
    const TrapInfo* record = GameLib::getInstance()->findTrap(2);
    ASSERT_NE(record, nullptr);

    Battlefield* field = addBattlefield(harness::BattleStage::kLaidOut);
    drawFrame(); // the scene starts running, and with it the tower's picture
    auto* tower = new Trap();
    ASSERT_TRUE(tower->loadFile(record->trap)) << record->trap;
    EXPECT_EQ(tower->getTypeName(), "arrow_tower.TMD");
    EXPECT_EQ(tower->getLifeMax(), 300);
    EXPECT_EQ(tower->getTargetCamp(), kCampEnemy);
    ASSERT_NE(tower->getCurrentWeapon(), nullptr);
    EXPECT_FLOAT_EQ(tower->getCurrentWeapon()->getAttackRadius(), 120.0f);
    EXPECT_FALSE(tower->getCurrentWeapon()->getAttackFly());
    ASSERT_NE(tower->getVision(), nullptr);
    tower->setPosition(400.0f, 200.0f);
    field->addObject(tower);
    auto* enemy = new Farmer(kCampEnemy);
    // The enemy stands 70 across and 30 up from the tower, about 76 away, so it is inside the
    // radius of 120 checked above.
    enemy->setPosition(470.0f, 230.0f);
    field->addObject(enemy);
    tower->setActive(true);

    // A fixed seed makes whatever draws on rand() repeat from run to run.
    std::srand(7);
    ge::GEActionManager* actions = ge::GEDirector::sharedDirector()->getActionManager();
    // At most 150 steps of 1/30 second, which is five seconds of battle; the loop ends early on
    // the first step that leaves the enemy below full life.
    for (int frame = 0; frame < 150 && enemy->getLife() == enemy->getLifeMax(); ++frame) {
        tower->update(1.0f / 30.0f);
        actions->update(1.0f / 30.0f);
    }
    EXPECT_EQ(tower->getTargetId(), enemy->getId());
    EXPECT_LT(enemy->getLife(), enemy->getLifeMax()) << "an arrow hit within five seconds";
    EXPECT_LT(tower->getLife(), 300) << "each shot costs the tower life (its defence leaves the minimum damage)";
    drawFrame();

    // A build site of the shipped picture runs a construction clock of the shipped pictures.
    auto* site = new BuildBase();
    ASSERT_TRUE(site->loadDisplay("build/site/build_site.gk"));
    site->setPosition(200.0f, 300.0f);
    field->addObject(site);
    // The order names the site by its id, not by pointer. The clock is checked straight after it
    // with no stepping between, so this covers the clock's creation and its progress picture, not
    // the end of the building work.
    ASSERT_EQ(BuildBase::orderBuild(site->getId(), 0.0f, BuildOrder{"build/none.cfg", 0}), 1);
    ASSERT_NE(site->getClock(), nullptr);
    EXPECT_NE(site->getClock()->getProgress(), nullptr);
    drawFrame();
    field->clearObjects();
}

TEST_F(TowerContentTest, TheFireCauldronBurnsACrowdWithABallThatLeavesOnceItsBurstHasPlayed) {
    ASSERT_TRUE(loadGameTables());
    registerGameEventSystems();
    const TrapInfo* record = GameLib::getInstance()->findTrap(4);
    ASSERT_NE(record, nullptr);

    Battlefield* field = addBattlefield(harness::BattleStage::kLaidOut);
    drawFrame();
    auto* tower = new Trap();
    ASSERT_TRUE(tower->loadFile(record->trap)) << record->trap;
    ASSERT_NE(tower->getCurrentWeapon(), nullptr);
    EXPECT_FLOAT_EQ(tower->getCurrentWeapon()->getAttackRadius(), 90.0f);
    tower->setPosition(400.0f, 200.0f);
    field->addObject(tower);
    auto* first = new Farmer(kCampEnemy);
    // The offsets (60, 20) and (70, 26) put the two enemies about 63 and 75 from the tower, both
    // inside the radius of 90, and only about 12 apart, close enough for one burst to reach both.
    first->setPosition(460.0f, 220.0f);
    field->addObject(first);
    auto* second = new Farmer(kCampEnemy);
    second->setPosition(470.0f, 226.0f);
    field->addObject(second);
    tower->setActive(true);

    std::srand(7);
    ge::GEScheduler* scheduler = ge::GEDirector::sharedDirector()->getScheduler();
    int frame = 0;
    // Waits on the farther enemy; the nearer one is checked only afterwards. Here the director's
    // scheduler is stepped, where the arrow test steps the action manager itself.
    for (; frame < 150 && second->getLife() == second->getLifeMax(); ++frame) {
        tower->update(1.0f / 30.0f);
        scheduler->update(1.0f / 30.0f);
    }
    EXPECT_LT(first->getLife(), first->getLifeMax()) << "the burst burns the crowd";
    EXPECT_LT(second->getLife(), second->getLifeMax());
    // Exactly one: the ball must still be on the field after doing its damage, and a second ball
    // in flight would fail this as well.
    EXPECT_EQ(countBalls(field), 1) << "the burst is playing";
    // One more second, 30 steps of 1/30. The tower's update is no longer called here, so it cannot
    // launch a new ball that would spoil the count of zero.
    for (int i = 0; i < 30; ++i) {
        scheduler->update(1.0f / 30.0f);
    }
    EXPECT_EQ(countBalls(field), 0) << "the burst raised its event and the ball left";
    drawFrame();
    field->clearObjects();
}

TEST_F(TowerContentTest, TheSpikePitAndTheFrostRuneLoadWithTheirBuffsInAreaBuffBullets) {
    ASSERT_TRUE(loadGameTables());
    // What each trap id must load with: the type of the buff inside its bullet and the attack
    // radius of its weapon.
    struct Case {
        int id;
        const char* buffKind;
        float reach;
    } cases[] = {{1, "HarmBuff", 20.0f}, {3, "FreezeBuff", 60.0f}};
    Battlefield* field = addBattlefield(harness::BattleStage::kLaidOut);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const TrapInfo* record = GameLib::getInstance()->findTrap(c.id);
        ASSERT_NE(record, nullptr);
        auto* tower = new Trap();
        field->addObject(tower);
        ASSERT_TRUE(tower->loadFile(record->trap)) << record->trap;
        EXPECT_EQ(tower->getTargetCamp(), kCampEnemy);
        // The bullet list is read through WeaponLauncher, so the cast comes first; it gives null
        // both for a missing weapon and for one of another class, and the assertion stops on
        // either.
        auto* weapon = dynamic_cast<WeaponLauncher*>(tower->getCurrentWeapon());
        ASSERT_NE(weapon, nullptr);
        EXPECT_FLOAT_EQ(weapon->getAttackRadius(), c.reach);
        // Must be fatal, since the next line takes element 0 by reference.
        ASSERT_EQ(weapon->getBullets().size(), 1u);
        const WeaponLauncher::BulletConfig& bullet = weapon->getBullets()[0];
        EXPECT_EQ(bullet.kind, "AOE_BUFF_Bullet");
        ASSERT_NE(bullet.node, nullptr);
        // Calling front() on an empty list is undefined, so emptiness is ruled out before the
        // buff's type is read.
        ASSERT_FALSE(bullet.node->getChildren().empty());
        EXPECT_EQ(bullet.node->getChildren().front()->getType(), c.buffKind) << "the bullet's buff is its first child";
    }
    field->clearObjects();
}

} // namespace
