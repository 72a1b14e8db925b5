// The first wave's tutorial as built: applied, it lays its touch mask over the battle and begins
// a step that waits until no enemy unit lives; the step's end takes the mask and the hint away.
#include "BattleFixture.h"

#include "Object.h"
#include "ObjectMaker.h"
#include "app/SystemEvent.h"
#include "battle/Battlefield.h"
#include "hud/LayerMask.h"
#include "nodes/GEActionManager.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "script/Teach.h"
#include "units/Farmer.h"

#include <gtest/gtest.h>

namespace {

using TutorialContentTest = contenttest::BattleFixture;

void actionFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        ge::GEDirector::sharedDirector()->getActionManager()->update(0.1f);
    }
}

TEST_F(TutorialContentTest, TheFirstWaveTutorialMasksTheScreenUntilNoEnemyLives) {
    SystemEvent::getInstance()->registerReceiver("system");
    drawFrame(); // the scene runs from its first frame
    Battlefield* field = addBattlefield();
    auto* enemy = new Farmer(kCampEnemy);
    field->addObject(enemy);

    GK::Object* tutorial = GK::createObjectFromFile("tutorial/teach_first_wave.TMD", 1);
    ASSERT_NE(tutorial, nullptr);
    tutorial->retain();
    tutorial->applyAction();
    tutorial->collectTriggers();
    scene->addChild(tutorial);
    actionFrames(2);

    // In the battle, on its effects layer: over the field and the heads-up display, under the panels.
    auto* mask = dynamic_cast<LayerMask*>(field->getLayer(Battlefield::kLayerEffects)->getChildByTag(8080));
    ASSERT_NE(mask, nullptr) << "SETID_SHOW_LAYER_MASK showed tutorial/mask_first_wave.png";
    EXPECT_TRUE(mask->blocksPoint(400.0f, 470.0f)) << "the top bar's counters are covered";
    EXPECT_FALSE(mask->blocksPoint(780.0f, 465.0f)) << "the pause button is open";
    struct Open {
        const char* what;
        float x, y;
    };
    for (const Open& open : {Open{"the field", 300.0f, 240.0f}, Open{"where the goblins gather", 650.0f, 350.0f},
                             Open{"the east build site", 590.0f, 330.0f}, Open{"the skill buttons", 264.0f, 34.0f},
                             Open{"the south bank", 700.0f, 150.0f}}) {
        EXPECT_FALSE(mask->blocksPoint(open.x, open.y)) << open.what << " is open";
    }
    Teach* teach = Teach::getInstance();
    EXPECT_TRUE(teach->isType9()) << "SETID_START_TEACH began the step";
    EXPECT_EQ(teach->getOwnerId(), tutorial->getObjectId());
    EXPECT_EQ(teach->getValueByKey("kill_enemy_cnt"), "-1");

    teach->check(nullptr);
    EXPECT_TRUE(teach->isTeaching()) << "an enemy still lives";
    enemy->setLife(0);
    EXPECT_FALSE(teach->isTeaching());
    actionFrames(2);
    EXPECT_EQ(field->getLayer(Battlefield::kLayerEffects)->getChildByTag(8080), nullptr) << "the trigger raised 81";
    EXPECT_EQ(tutorial->getParent(), nullptr) << "and removed the hint";

    tutorial->release();
    SystemEvent::getInstance()->unregisterReceiver();
}

} // namespace
