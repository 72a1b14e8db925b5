#pragma once
// The fixture of the battle content tests: a running scene drawn headless over the built data folder,
// with the caches the battle fills (masks, descriptions) emptied after each test.

#include "ContentTestSupport.h"

#include "../engine/nodes/SpriteTestSupport.h"
#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "VisionMask.h"
#include "base/GEAutoreleasePool.h"

#include <memory>

namespace contenttest {

class BattleContentFixture : public spritetest::SpriteSceneTest {
protected:
    void SetUp() override {
        SpriteSceneTest::SetUp();
        access = std::make_unique<DataFolderAccess>();
    }
    void TearDown() override {
        VisionMgr::getInstance()->clear();
        GK::clearCDCache();
        GK::TMD::clearCache(1);
        ge::GEPoolManager::sharedPoolManager()->pop();
        SpriteSceneTest::TearDown();
        access.reset();
    }
    std::unique_ptr<DataFolderAccess> access;
};

} // namespace contenttest
