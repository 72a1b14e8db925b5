// The library's umbrella header alone is enough to use it, and the engine under it, from outside.
#include "GK.h"

#include <gtest/gtest.h>

#include <string>

TEST(GKUmbrellaHeader, LibraryAndEngineAreReachable) {
    EXPECT_EQ(GK::stringFormat("%s/%d", "ui", 3), "ui/3");
    EXPECT_STREQ(GK::normalizePath("ui/./a/../b.gk"), "ui/b.gk");
    ge::GEArray* array = ge::GEArray::create();
    array->addObject(ge::GEString::create("x"));
    EXPECT_EQ(array->count(), 1u);
    ge::GEPoolManager::sharedPoolManager()->pop();
}
