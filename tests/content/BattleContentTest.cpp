// The battle's content as built: the first level and the fallback level load with their scenery; the
// panels, masks, restrain table, blood and bars read by the battle are what the game expects; the
// shipped tower shoots and a build site runs its clock.
#include "ContentTestSupport.h"

#include "../engine/nodes/SpriteTestSupport.h"
#include "Battlefield.h"
#include "Blood.h"
#include "BuildBase.h"
#include "BloodBar.h"
#include "BlockGrid.h"
#include "GameLib.h"
#include "GameSettings.h"
#include "Farmer.h"
#include "LayerMask.h"
#include "Object.h"
#include "ObjectCD.h"
#include "Restrain.h"
#include "Sprite.h"
#include "TMDDescribe.h"
#include "UILabel.h"
#include "Trap.h"
#include "VisionMask.h"
#include "actions/GEActionManager.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "text/GELabelTTF.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

class BattleContentTest : public spritetest::SpriteSceneTest {
protected:
    void SetUp() override {
        SpriteSceneTest::SetUp();
        access = std::make_unique<contenttest::DataFolderAccess>();
    }
    void TearDown() override {
        VisionMgr::getInstance()->clear();
        GK::clearCDCache();
        GK::TMD::clearCache(1);
        ge::GEPoolManager::sharedPoolManager()->pop();
        SpriteSceneTest::TearDown();
        access.reset();
    }
    std::unique_ptr<contenttest::DataFolderAccess> access;
};

TEST_F(BattleContentTest, TheFirstLevelLoadsWithItsSceneryPanelsAndGround) {
    GameLib::getInstance()->resetSelection();
    auto* field = new Battlefield();
    scene->addChild(field);
    field->release();
    ASSERT_TRUE(field->loadLevel("gate/campaign/1-1.level"));
    EXPECT_EQ(field->getNextPath(), "gate/campaign/1-2.level");
    ASSERT_NE(field->getSceneObject(), nullptr);
    auto* levelName = dynamic_cast<GK::UILabelTTF*>(field->getSceneObject()->findObjectByName("level_name", 1));
    ASSERT_NE(levelName, nullptr);
    ASSERT_NE(levelName->getCoreLabel(), nullptr);
    EXPECT_STREQ(levelName->getCoreLabel()->getString(), "1-1");
    EXPECT_EQ(field->getLayer(Battlefield::kLayerSky)->getChildrenCount(), 1u);

    const BlockGrid* ground = field->getBlockGrid();
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->cellAt(ge::GEPoint(10.0f, 470.0f)), 0);
    EXPECT_EQ(ground->cellAt(ge::GEPoint(10.0f, 280.0f)), 1) << "the river";
    EXPECT_EQ(ground->cellAt(ge::GEPoint(220.0f, 280.0f)), 0) << "a ford";
    EXPECT_EQ(ground->cellAt(ge::GEPoint(790.0f, 470.0f)), 1) << "the rocks";

    for (int i = 0; i < Battlefield::kResultCount; ++i) {
        EXPECT_NE(dynamic_cast<GK::UILabelAtlas*>(field->getResultLabel(i)), nullptr) << "score_" << i + 1;
    }
    field->setPaused(true, true, true);
    EXPECT_TRUE(Battlefield::isPausedByPanel()) << "the pause panel was made";
    field->setPaused(false, true, true);
    field->missionFailed();
    field->update(2.0f);
    EXPECT_TRUE(field->getFailurePanel()->isVisible());

    ASSERT_TRUE(field->loadLevel(Battlefield::kFallbackLevel));
    EXPECT_EQ(field->getSceneObject(), nullptr);
    drawFrame();
}

TEST_F(BattleContentTest, MasksRestrainBloodAndBarsReadAsTheBattleExpects) {
    VisionMask* three = VisionMgr::getInstance()->getVision("farmer/vision/vision_3.png");
    VisionMask* five = VisionMgr::getInstance()->getVision("farmer/vision/vision_5.png");
    ASSERT_NE(three, nullptr);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(three->getPoints().size(), 9u);
    EXPECT_EQ(five->getPoints().size(), 13u);

    LayerMask* mask = LayerMask::create("tutorial/mask_tower.png");
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(mask->blocksPoint(100.0f, 400.0f));
    EXPECT_FALSE(mask->blocksPoint(700.0f, 50.0f)) << "the window over the tower cabinet";

    ASSERT_TRUE(Restrain::init(Battlefield::kRestrainFile));
    EXPECT_FLOAT_EQ(Restrain::getRestrain("archer.tmd", "goblin.tmd"), 1.25f);
    EXPECT_FLOAT_EQ(Restrain::getRestrain("goblin.tmd", "goblin.tmd"), 1.0f);

    Blood* blood = BloodMgr::getInstance()->loadBlood("blood/common.blood");
    ASSERT_NE(blood, nullptr);
    for (int kind = 0; kind < Blood::kKindCount; ++kind) {
        EXPECT_EQ(blood->entries(kind).size(), 1u) << "kind " << kind;
    }
    EXPECT_FALSE(blood->entries(Blood::kHit)[0].splash.empty());

    gameSettings().image_paths[BUILD_PRODUCE_FARMER_POINT] = "ui/blood_bar/bar.png";
    gameSettings().image_paths[BUILD_PRODUCE_FARMER_GRAY_POINT] = "ui/blood_bar/bar.png";
    BloodBar unit;
    ASSERT_TRUE(unit.init("ui/blood_bar/unit_bar.gk", 100, 50));
    EXPECT_FLOAT_EQ(unit.getBar()->getAnchorPoint().x, 0.0f);
    EXPECT_FLOAT_EQ(unit.getBar()->getAnchorPoint().y, 0.5f);
    BloodBar building;
    ASSERT_TRUE(building.init("ui/blood_bar/build_bar.gk", 300, 300));
    EXPECT_NE(building.getPips(), nullptr);
}

// The shipped guard tower and build site: the tower the game data names loads in its binary form, and
// on a battlefield it aims at an enemy in range, its picture's "open_fire" raises the shot, the arrow
// flies and hits, and the tower pays its life for it; a site shows its picture and runs its clock.
TEST_F(BattleContentTest, TheArrowTowerShootsAnEnemyInRangeAndASiteRunsItsClock) {
    ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data"));
    GK::ObjectCD* config = GK::loadCDFile("cfg/game.cfg", 0);
    ASSERT_NE(config, nullptr);
    std::string failure;
    const bool configured = gameSettings().load(*config, failure);
    GK::freeCD(config);
    ASSERT_TRUE(configured) << failure;
    const TrapInfo* record = GameLib::getInstance()->findTrap(2);
    ASSERT_NE(record, nullptr);

    auto* field = new Battlefield();
    scene->addChild(field);
    field->release();
    field->initGrid();
    field->loadLayers();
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
    enemy->setPosition(470.0f, 230.0f);
    field->addObject(enemy);
    tower->setActive(true);

    std::srand(7);
    ge::GEActionManager* actions = ge::GEDirector::sharedDirector()->getActionManager();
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
    ASSERT_EQ(BuildBase::orderBuild(site->getId(), 0.0f, BuildOrder{"build/none.cfg", 0}), 1);
    ASSERT_NE(site->getClock(), nullptr);
    EXPECT_NE(site->getClock()->getProgress(), nullptr);
    drawFrame();
    field->clearObjects();
}

} // namespace
