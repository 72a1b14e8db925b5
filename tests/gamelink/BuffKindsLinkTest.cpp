// This program names no buff class: every kind must reach it through the kind registry alone.
#include "units/Buff.h"
#include "weapons/BuffKinds.h"

#include <gtest/gtest.h>

#include <memory>

TEST(BuffKindsLink, EveryBuiltKindResolvesInALinkedProgram) {
    const char* const kinds[] = {"HarmBuff",   "AttributeBuff", "StorageBuff", "FuseBuff",
                                 "FreezeBuff", "GodBuff",       "EscapeBuff"};
    for (const char* kind : kinds) {
        const BuffCreator create = buffKinds().find(kind);
        ASSERT_NE(create, nullptr) << kind;
        std::unique_ptr<Buff> buff(create());
        EXPECT_NE(buff, nullptr) << kind;
    }
}
