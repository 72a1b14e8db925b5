// The content's bullets at work: the mage on the first level's open ground throws its spell orbs at a
// goblin walking up, the orbs burst and hurt it, and every orb leaves the field once its burst has
// played (the mage tower the build menu offers trains mages); the shipped bolt lies along the line to
// its target and removes itself; the shipped seeker arrow homes in.
#include "BattleFixture.h"

#include "ObjectCD.h"
#include "app/RandomHelper.h"
#include "base/GEArray.h"
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "battle/LevelLoader.h"
#include "world/GameObj.h"
#include "battle/UIEventSystem.h"
#include "nodes/GEDirector.h"
#include "script/Gate.h"
#include "units/Farmer.h"
#include "TMDNode.h"
#include "weapons/LightningBullet.h"
#include "weapons/MagicBall.h"
#include "weapons/SeekerArrowBullet.h"
#include "units/Weapon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Adds nothing to the stepped battle fixture; it only gives these tests a suite name of their own.
class BulletContentTest : public contenttest::SteppedBattleFixture {};

// Plays a real fight frame by frame and watches it from outside: the orbs are counted among the
// field's objects, the hit is read from the goblin's life. The mage is then taken away so that the
// orb count can fall to zero.
TEST_F(BulletContentTest, TheMageBurnsAGoblinWithOrbsThatLeaveOnceTheyHaveBurst) {
    ASSERT_TRUE(loadGameTables());
    registerGameEventSystems();
    Battlefield* field = openEmptiedFirstLevel(false);
    ASSERT_NE(field, nullptr);

    // The two stand 220 points apart, twice the attack radius of 110 checked below, so the gap has
    // to close before an orb can reach.
    const int mageId = field->spawnUnit("farmer/mage.tmd", kCampPlayer, 200.0f, 130.0f, -1, 1);
    const int goblinId = field->spawnUnit("farmer/goblin.tmd", kCampEnemy, 420.0f, 130.0f, -1, 1);
    ASSERT_NE(mageId, -1);
    ASSERT_NE(goblinId, -1);
    // Looks the unit up by id at each use instead of keeping a pointer, because a unit may leave
    // the field during a step; the result is then null.
    auto unit = [](int id) { return dynamic_cast<Farmer*>(GameObjManager::getInstance()->find(id)); };
    ASSERT_NE(unit(mageId)->getCurrentWeapon(), nullptr);
    EXPECT_FLOAT_EQ(unit(mageId)->getCurrentWeapon()->getAttackRadius(), 110.0f);

    bool flew = false;
    int hurtAt = -1;
    // Runs at most 600 frames and stops at the first hit. hurtAt uses -1 for "not yet", so a hit
    // in frame 0 still counts.
    for (int frame = 0; frame < 30 * 20 && hurtAt < 0; ++frame) {
        step();
        // Latched every frame, since an orb that has burst is gone again by the time the loop
        // ends.
        flew = flew || !contenttest::collect<MagicBall>(field).empty();
        Farmer* goblin = unit(goblinId);
        // A goblin no longer found counts as hurt; testing for null first also keeps getLife() off
        // a missing unit.
        if (goblin == nullptr || goblin->getLife() < goblin->getLifeMax()) {
            hurtAt = frame;
        }
    }
    EXPECT_TRUE(flew) << "the mage threw an orb";
    EXPECT_GE(hurtAt, 0) << "an orb burst on the goblin";
    // Hold the fight: the orbs in the air burst and leave.
    if (Farmer* mage = unit(mageId)) {
        // With the mage still there, a fresh orb could be in the air at the final count.
        field->removeObject(mage, true, true);
    }
    for (int frame = 0; frame < 60; ++frame) {
        step();
    }
    EXPECT_TRUE(contenttest::collect<MagicBall>(field).empty()) << "no orb outlives its burst";

    // The mage tower the build menu offers trains mages.
    GK::ObjectCD* tower = GK::loadCDFile("build/mage_tower_0.cfg", 0);
    ASSERT_NE(tower, nullptr);
    std::string type;
    std::string trains;
    tower->getString("buildtype", type);
    tower->getString("farmertype", trains);
    // Both values are already copied into the strings, so the checks below don't need the freed
    // data.
    GK::freeCD(tower);
    EXPECT_EQ(type, "build_magic");
    EXPECT_EQ(trains, "farmer/mage.tmd");
    field->clearObjects();
}

// Builds each bullet by hand from a node of settings and launches it without a weapon. Both are
// aimed at the same goblin, so the second part starts with a target that is already hurt.
TEST_F(BulletContentTest, TheShippedBoltAndSeekerLooksFlyAndLeave) {
    ASSERT_TRUE(loadGameTables());
    Battlefield* field = addBattlefield(harness::BattleStage::kLaidOut);
    step();
    const int owner = field->spawnUnit("farmer/militia_warrior.tmd", kCampPlayer, 200.0f, 130.0f, -1, 1);
    const int target = field->spawnUnit("farmer/goblin.tmd", kCampEnemy, 300.0f, 130.0f, -1, 1);
    ASSERT_NE(owner, -1);
    ASSERT_NE(target, -1);
    auto* goblin = dynamic_cast<Farmer*>(GameObjManager::getInstance()->find(target));

    GK::TMD::Node bolt;
    bolt.setType("LightningBullet");
    for (const auto& value : std::vector<std::pair<const char*, const char*>>{{"buff_ratio", "0"},
                                                                              {"multi_hurt", "false"},
                                                                              {"vision", "bullet/vision_burst.png"},
                                                                              {"file", "bullet/bolt.gk"},
                                                                              {"width_factor", "48"}}) {
        bolt.setValue(value.first, value.second);
    }
    auto* lightning = new LightningBullet();
    ASSERT_TRUE(lightning->loadTMD(&bolt));
    ge::GENode* view = lightning->getNode();
    // Keeps the view alive after the bolt takes itself off the field, so that its parent can still
    // be read below; release() balances it.
    view->retain();
    lightning->setOwnerId(owner);
    lightning->setTargetId(target);
    lightning->setDamage(5, 5);
    field->reorderObject(view, false);
    // Owner, target, damage and place on the field are all set before this, because the strike
    // happens inside the call: the life check that follows has no step in between.
    lightning->launch();
    EXPECT_LT(goblin->getLife(), goblin->getLifeMax()) << "the bolt strikes at once";
    EXPECT_GT(view->getScaleY(), 1.0f) << "stretched to the head";
    for (int frame = 0; frame < 20; ++frame) {
        step();
    }
    EXPECT_EQ(view->getParent(), nullptr) << "the bolt removed itself";
    view->release();

    GK::TMD::Node seeker;
    seeker.setType("SeekerArrowBullet");
    for (const auto& value : std::vector<std::pair<const char*, const char*>>{
             {"buff_ratio", "0"}, {"multi_hurt", "false"}, {"file", "bullet/seeker.gk"}, {"speed", "12"}}) {
        seeker.setValue(value.first, value.second);
    }
    auto* arrow = new SeekerArrowBullet();
    ASSERT_TRUE(arrow->loadTMD(&seeker));
    arrow->setOwnerId(owner);
    arrow->setTargetId(target);
    arrow->setDamage(5, 5);
    field->reorderObject(arrow->getNode(), false);
    // The bolt has already taken life, so a comparison with the maximum would hold even if the
    // arrow missed.
    const int lifeBefore = goblin->getLife();
    arrow->launch();
    for (int frame = 0; frame < 30; ++frame) {
        step();
    }
    EXPECT_LT(goblin->getLife(), lifeBefore) << "the seeker arrow reached the goblin";
    field->clearObjects();
}

} // namespace
