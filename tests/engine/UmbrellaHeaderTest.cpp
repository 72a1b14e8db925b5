// The umbrella header alone is enough to use the engine from outside.
#include "ge.h"

#include <gtest/gtest.h>

TEST(EngineUmbrellaHeader, ObjectsContainersAndFilesAreReachable) {
    ge::GEArray* array = ge::GEArray::create();
    array->addObject(ge::GEString::create("x"));
    EXPECT_EQ(array->count(), 1u);
    EXPECT_NE(ge::GEFileUtils::sharedFileUtils(), nullptr);
    ge::GEPoolManager::sharedPoolManager()->pop();
}
