// The buff content loads as the buffs use it: effects that leave on the trigger their buff fires,
// the hero's skill-button marker, the fuse buff's follow buff and the boar form with its view.
#include "ContentTestSupport.h"

#include "../engine/nodes/SpriteTestSupport.h"
#include "Object.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "nodes/GEScene.h"
#include "units/AVata.h"
#include "units/Buff.h"
#include "weapons/BuffKinds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Loads effects, buffs and the boar view from the data folder and checks them in a live scene.
// Data access is opened after the scene is set up and released last, once the caches are emptied
// and the scene is torn down. The effect test puts each object on the scene, starts its action,
// collects its triggers and looks for lit pixels, then fires the trigger and waits for the object
// to vanish.
class BuffContentTest : public spritetest::SpriteSceneTest {
protected:
    void SetUp() override {
        SpriteSceneTest::SetUp();
        access = std::make_unique<contenttest::DataFolderAccess>();
    }
    void TearDown() override {
        purgeAnimationCaches();
        GK::clearCDCache();
        SpriteSceneTest::TearDown();
        access.reset();
    }
    std::unique_ptr<contenttest::DataFolderAccess> access;
};

TEST_F(BuffContentTest, EffectsAreDrawnAndLeaveOnTheTriggerTheirBuffFires) {
    struct Case {
        const char* path;
        const char* trigger;
    } cases[] = {{"buff/god_effect.TMD", "del_buff"},
                 {"buff/freeze_effect.TMD", "del_buff"},
                 {"picture/hero_storage_skillbutton.TMD", "remove"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        GK::Object* effect = GK::createObjectFromFile(c.path, 1);
        ASSERT_NE(effect, nullptr);
        effect->setPosition(ge::GEPoint(400, 240));
        scene->addChild(effect);
        effect->applyAction();
        effect->collectTriggers();
        drawFrame();
        int lit = 0;
        // The rectangle is centred on the effect at 400, 240. A pixel counts when it has some
        // alpha and a channel above 40, so 41, 0, 0 is lit and 40, 40, 40 is not.
        for (const testsupport::RGBA& pixel : readRect(360, 180, 80, 120)) {
            lit += pixel.a > 0 && (pixel.r > 40 || pixel.g > 40 || pixel.b > 40) ? 1 : 0;
        }
        EXPECT_GT(lit, 0) << "nothing drawn";
        // The id is kept because the trigger may destroy the effect; from here on it is looked up
        // by id and the pointer is not used again.
        const int id = effect->getObjectId();
        EXPECT_TRUE(GK::Object::callTrigger(id, c.trigger));
        for (int frame = 0; frame < 30 && GK::Object::getObjectById(id) != nullptr; ++frame) {
            drawFrame();
        }
        EXPECT_EQ(GK::Object::getObjectById(id), nullptr) << "the effect stayed after its trigger";
    }
}

TEST_F(BuffContentTest, TheFollowAndBoarBuffsLoadWithTheirView) {
    std::unique_ptr<Buff> follow(createBuff("buff/fuse_follow.cfg"));
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->getName(), "AttributeBuff");
    std::unique_ptr<Buff> boar(createBuff("buff/boar_form.cfg"));
    ASSERT_NE(boar, nullptr);
    EXPECT_EQ(boar->getName(), "AnimalBuff");
    Avata view;
    ASSERT_TRUE(view.load("buff/boar_view.cfg"));
    EXPECT_NE(view.getSprite(), nullptr);
}

} // namespace
