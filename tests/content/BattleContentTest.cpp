// The battle's content as built: the first level and the fallback level load with their scenery and
// the hero, and the panels, masks, restrain table, blood and bars read by the battle are what the game
// expects.
#include "BattleFixture.h"

#include "Object.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "Sprite.h"
#include "TMDDescribe.h"
#include "UILabel.h"
#include "app/GameSettings.h"
#include "base/GEAutoreleasePool.h"
#include "battle/Battlefield.h"
#include "world/BlockGrid.h"
#include "world/Blood.h"
#include "world/BloodBar.h"
#include "world/GameObj.h"
#include "battle/LevelLoader.h"
#include "battle/MissionEnd.h"
#include "world/VisionMask.h"
#include "battle/Weather.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "data/Restrain.h"
#include "hud/LayerMask.h"
#include "nodes/GEScene.h"
#include "script/Gate.h"
#include "text/GELabelTTF.h"
#include "units/Hero.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using BattleContentTest = contenttest::BattleFixture;

TEST_F(BattleContentTest, TheFirstLevelLoadsWithItsSceneryPanelsAndGround) {
    Battlefield* field = loadFirstLevel();
    ASSERT_NE(field, nullptr);

    // The knight stands at the level's start at level 1, with its view, bar and foot marker.
    auto* hero = dynamic_cast<Hero*>(GameObjManager::getInstance()->find(field->getHeroId()));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getTypeName(), "hero_knight.tmd");
    EXPECT_FLOAT_EQ(hero->getPositionX(), 200.0f);
    EXPECT_FLOAT_EQ(hero->getPositionY(), 320.0f);
    EXPECT_EQ(hero->getLevel(), 1);
    EXPECT_EQ(field->getHeroLevel(), 1);
    EXPECT_EQ(hero->getLife(), hero->getLifeMax());
    ge::GENode* marker = hero->getNode()->getChildByTag(Farmer::kCampFlagTag);
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(hero->getBloodBar().getRoot(), nullptr);
    EXPECT_TRUE(hero->getBloodBar().getRoot()->isVisible()) << "the hero's bar stays shown";
    drawFrame();
    // The knight's armour (first frame, facing right-top) above its feet, the green bar 72 points up,
    // and the marker's rim beside the feet, which changes when the marker is hidden.
    EXPECT_TRUE(testsupport::pixelNear(readPixel(193, 347), {200, 200, 215, 255}, 4)) << "the view";
    EXPECT_TRUE(testsupport::pixelNear(readPixel(190, 392), {60, 210, 60, 255}, 4)) << "the bar";
    const testsupport::RGBA withMarker = readPixel(187, 320);
    marker->setVisible(false);
    drawFrame();
    EXPECT_FALSE(testsupport::pixelNear(readPixel(187, 320), withMarker, 8)) << "the foot marker";
    marker->setVisible(true);
    EXPECT_EQ(field->getLevelLoader().getKeys().next, "gate/campaign/1-2.level");
    ASSERT_NE(field->getLevelLoader().getSceneObject(), nullptr);
    // The heads-up display names the level; the field's scenery carries no label of its own, which the
    // buildings' bars would cross.
    EXPECT_EQ(field->getLevelLoader().getLevelLabel(), "1-1");
    EXPECT_EQ(field->getLevelLoader().getSceneObject()->findObjectByName("level_name", 1), nullptr);
    EXPECT_EQ(field->getLayer(Battlefield::kLayerSky)->getChildrenCount(), 1u);

    // The weather: two kinds of cloud and a thunder, each a description that makes its object.
    Weather& weather = field->getLevelLoader().getWeather();
    ASSERT_EQ(weather.getCloudFiles().size(), 2u);
    ASSERT_EQ(weather.getThunders().size(), 1u);
    for (const std::string& cloud : weather.getCloudFiles()) {
        EXPECT_NE(GK::createObjectFromFile(cloud.c_str(), 1), nullptr) << cloud;
    }
    EXPECT_NE(GK::createObjectFromFile(weather.getThunders()[0].file.c_str(), 1), nullptr);
    weather.spawnCloud();
    EXPECT_EQ(field->getLayer(Battlefield::kLayerSky)->getChildrenCount(), 2u) << "a cloud drifts in the sky";

    const BlockGrid* ground = field->getLevelLoader().getBlockGrid();
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->cellAt(ge::GEPoint(10.0f, 470.0f)), 0);
    EXPECT_EQ(ground->cellAt(ge::GEPoint(10.0f, 280.0f)), 1) << "the river";
    EXPECT_EQ(ground->cellAt(ge::GEPoint(220.0f, 280.0f)), 0) << "a ford";
    EXPECT_EQ(ground->cellAt(ge::GEPoint(790.0f, 470.0f)), 1) << "the rocks";

    for (int i = 0; i < MissionEnd::kResultCount; ++i) {
        EXPECT_NE(dynamic_cast<GK::UILabelAtlas*>(field->getMissionEnd().getResultLabel(i)), nullptr)
            << "score_" << i + 1;
    }
    field->setPaused(true, true, true);
    EXPECT_TRUE(MissionEnd::isPausedByPanel()) << "the pause panel was made";
    field->setPaused(false, true, true);
    // Stopped, the script cannot win the level within the frame below (a failure leaves it running).
    field->getLevelLoader().getGate()->setStopped(true);
    field->missionFailed();
    field->update(2.0f);
    EXPECT_TRUE(field->getMissionEnd().getFailurePanel()->isVisible());

    ASSERT_TRUE(field->loadLevel(LevelLoader::kFallbackLevel));
    EXPECT_EQ(field->getLevelLoader().getSceneObject(), nullptr);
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
    EXPECT_FLOAT_EQ(Restrain::getRestrain("militia_warrior.tmd", "goblin.tmd"), 1.25f);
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

} // namespace
