/*
 * Puts quake effects through the static list of global effects and watches what they do to the
 * current battlefield's position. An effect is created with new, given its duration and strength
 * by init and handed over with add. From there updateAll advances it until count falls to zero, or
 * clearAll ends it early. The inner scope decides whether there is a battlefield for the quake to
 * shake.
 */
#include "battle/GlobalEffect.h"

#include "BattlefieldTestSupport.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEDirector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

TEST(QuakeEffect, ShakesTheBattlefieldWithinItsLevelAndLeavesItAtTheOrigin) {
    battletest::ResourceRoot root;
    {
        battletest::HeldBattlefield field;
        std::srand(7);
        auto* quake = new QuakeEffect();
        quake->init(1.0f, 8.0f);
        GlobalEffect::add(quake);
        bool moved = false;
        int frames = 0;
        // The limit of 100 frames stops the loop if the quake never ends. One second in steps of
        // 1/60 s takes about 60 frames, and the bounds of 59 and 61 leave room for float rounding.
        while (GlobalEffect::count() > 0 && frames < 100) {
            GlobalEffect::updateAll(1.0f / 60.0f);
            ++frames;
            EXPECT_LE(std::fabs(field->getPositionX()), 8.0f);
            EXPECT_LE(std::fabs(field->getPositionY()), 8.0f);
            moved = moved || field->getPositionX() != 0.0f || field->getPositionY() != 0.0f;
        }
        EXPECT_TRUE(moved);
        EXPECT_GE(frames, 59);
        EXPECT_LE(frames, 61);
        EXPECT_FLOAT_EQ(field->getPositionX(), 0.0f);
        EXPECT_FLOAT_EQ(field->getPositionY(), 0.0f);

        auto* cleared = new QuakeEffect();
        cleared->init(5.0f, 8.0f);
        GlobalEffect::add(cleared);
        GlobalEffect::updateAll(0.1f);
        GlobalEffect::clearAll();
        EXPECT_EQ(GlobalEffect::count(), 0);
        EXPECT_FLOAT_EQ(field->getPositionX(), 0.0f) << "a cleared quake also leaves the origin";
    }
    auto* orphan = new QuakeEffect();
    orphan->init(5.0f, 8.0f);
    GlobalEffect::add(orphan);
    GlobalEffect::updateAll(0.1f);
    EXPECT_EQ(GlobalEffect::count(), 0) << "without a battlefield a quake ends";
    ge::GEPoolManager::sharedPoolManager()->pop();
    ge::GEDirector::sharedDirector()->purgeDirector();
}

} // namespace
