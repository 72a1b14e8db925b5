// This program names no bullet class: every kind must reach it through the kind registry alone.
#include "weapons/Bullet.h"

#include <gtest/gtest.h>

#include <memory>

TEST(BulletKindsLink, EveryBuiltKindResolvesInALinkedProgram) {
    const char* const kinds[] = {
        "SwordBullet",    "BowBullet",       "MultiBowBullet",        "MagicBallBullet",         "ReliveBullet",
        "SummonBullet",   "AOE_BUFF_Bullet", "SINGLETON_BUFF_Bullet", "IntervalMagicBallBullet", "SeekerArrowBullet",
        "LightningBullet"};
    for (const char* kind : kinds) {
        const BulletCreator create = bulletKinds().find(kind);
        ASSERT_NE(create, nullptr) << kind;
        std::unique_ptr<Bullet> bullet(create());
        EXPECT_NE(bullet, nullptr) << kind;
    }
    EXPECT_EQ(bulletKinds().size(), sizeof(kinds) / sizeof(kinds[0])) << "no kind beyond these";
}
