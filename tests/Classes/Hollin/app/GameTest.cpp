// The Game helpers without a screen: the language "auto" by the device's locale, points and touches
// in design coordinates, and the owners of description objects.
#include "app/Game.h"

#include "GameTestData.h"
#include "Object.h"
#include "app/IGameLayer.h"
#include "app/LanguageText.h"
#include "base/GEAutoreleasePool.h"
#include "base/GESet.h"
#include "platform/GETouch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Game, AutoLoadsChineseOnAChineseDeviceAndEnglishOnEveryOther) {
    gametest::GameDataFolder data;
    data.install();
    // No onInit runs in this test, so the folder of the language files is set by hand.
    LanguageText::getInstance()->setDirectory("lang");
    // The expected languages alternate, so from the second case on a call that loaded nothing
    // would leave the wrong name behind.
    struct Case {
        ge::geLanguageType device;
        const char* language;
    } cases[] = {
        {ge::kLanguageKorean, "English"},  {ge::kLanguageChinese, "Chinese"}, {ge::kLanguageFrench, "English"},
        {ge::kLanguageChinese, "Chinese"}, {ge::kLanguageEnglish, "English"},
    };
    Game game;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // Supplies the device's locale for this round only; it has to exist while setLanguage
        // resolves "auto".
        gametest::LocaleApplication application(c.device);
        // "auto" is never the loaded name, so each call loads again.
        EXPECT_TRUE(game.setLanguage("auto", false));
        EXPECT_EQ(LanguageText::getInstance()->getLanguage(), c.language);
    }
}

TEST(Game, PointsAndTouchesInDesignCoordinates) {
    // The y axis is flipped within the design height of 480: 480 - 100 = 380. The x value is
    // unchanged.
    const ge::GEPoint gl = Game::toGLPoint(ge::GEPoint(30.0f, 100.0f));
    EXPECT_EQ(gl.x, 30.0f);
    EXPECT_EQ(gl.y, 380.0f);

    ge::GETouch* touch = new ge::GETouch();
    touch->setTouchInfo(3, 10.0f, 20.0f);
    // The second call makes (40, 50) the current point and moves (10, 20) to the previous one, so
    // the two differ before scaling.
    touch->setTouchInfo(3, 40.0f, 50.0f);
    ge::GESet* touches = new ge::GESet();
    touches->addObject(touch);
    IGameLayer::scaleTouches(touches);
    // With the window at the design size the point stays; the previous point becomes it all the same.
    EXPECT_EQ(touch->getLocationInView().x, 40.0f);
    EXPECT_EQ(touch->getLocationInView().y, 50.0f);
    // Scaling sets the touch's point once more, which pushes (40, 50) into the previous point and
    // loses (10, 20).
    EXPECT_EQ(touch->getPreviousLocationInView().x, 40.0f);
    EXPECT_EQ(touch->getPreviousLocationInView().y, 50.0f);
    EXPECT_EQ(touch->getID(), 3);
    touches->release();
    touch->release();
}

TEST(Game, OwnersAndRootsOfDescriptionObjects) {
    ge::GENode* plain = new ge::GENode();
    auto* root = new gametest::TypedObject("Root");
    auto* owner = new gametest::TypedObject("Group");
    auto* group = new gametest::TypedObject("ActionGroup");
    auto* action = new gametest::TypedObject("Action");
    auto* loose = new gametest::TypedObject("Action");
    // The tree is plain > Root > Group, and Group holds both an ActionGroup with an Action inside
    // and a second Action directly.
    plain->addChild(root);
    root->addChild(owner);
    owner->addChild(group);
    group->addChild(action);
    owner->addChild(loose);

    // The owner is the parent of the action group, two levels above the action. The loose action
    // sits directly under Group, so it has none.
    EXPECT_EQ(Game::findActionOwner(action), owner);
    EXPECT_EQ(Game::findActionOwner(loose), nullptr) << "its parent is no action group";
    EXPECT_EQ(Game::findActionOwner(root), nullptr);
    EXPECT_EQ(Game::findActionOwner(nullptr), nullptr);
    EXPECT_EQ(Game::findRootObject(action), root) << "the climb stops below the plain node";
    EXPECT_EQ(Game::findRootObject(root), root);
    // A node without a parent is its own root, even when it is no description object.
    EXPECT_EQ(Game::findRootObject(plain), plain);

    // Releasing the top node lets go of the tree below it; popping the pool then drops what was
    // autoreleased, since no main loop does so here.
    plain->release();
    ge::GEPoolManager::sharedPoolManager()->pop();
}

TEST(Game, AbsentEventPropertiesReadAsEmptyText) {
    GK::EventData event;
    event.properties["language"] = "Chinese";
    EXPECT_EQ(eventProperty(event, "language"), "Chinese");
    // The event holds only "language", so this read takes the path of a missing key and must give
    // empty text instead of failing.
    EXPECT_EQ(eventProperty(event, "effect"), "");
}

} // namespace
