// This program names no bullet class: every kind must reach it through the kind map alone.
#include "weapons/Bullet.h"

#include <gtest/gtest.h>

#include <memory>

TEST(BulletKindsLink, EveryBuiltKindResolvesInALinkedProgram) {
    const char* const kinds[] = {"SwordBullet", "BowBullet", "MultiBowBullet"};
    for (const char* kind : kinds) {
        auto found = bulletKindMap().find(kind);
        ASSERT_NE(found, bulletKindMap().end()) << kind;
        std::unique_ptr<Bullet> bullet(found->second());
        EXPECT_NE(bullet, nullptr) << kind;
    }
}
