/*
 * Checks the cooldown of skill and trap buttons without running a scene. The tests call onEnter()
 * and onExit() themselves, move time by updating the action manager with chosen steps, and hand
 * touches directly to geTouchBegan(). Its result is the point of the trap button test: true keeps
 * the touch at the button, false lets it go on to the battle layer.
 */
#include "CooldownButton.h"

#include "../../engine/nodes/DirectorFixture.h"
#include "Battlefield.h"
#include "BattlefieldTestSupport.h"
#include "GameSettings.h"
#include "ImageFixtures.h"
#include "actions/GEActionManager.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEProgressTimer.h"
#include "nodes/GESprite.h"
#include "platform/GETouch.h"
#include "text/GEMenuItemSprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CountingSkillButton : public SkillButton {
public:
    static CountingSkillButton* make(float cooldown) {
        // The qualified call runs GELayer's own init() first; if it fails, && skips the button's
        // init and finishCreate receives false.
        auto* button = new CountingSkillButton();
        return ge::finishCreate(
            button,
            button->ge::GELayer::init() && button->init(cooldown, "ui/stencil.png", "ui/skill.png", "ui/skill.png"));
    }
    void onCooldownStart() override { ++starts; }
    void onCooldownEnd() override { ++ends; }
    int starts = 0;
    int ends = 0;
};

class CooldownButtonTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        root.write("ui/skill.png", imagefixtures::encodeSolidPng(40, 40, 255, 255, 255));
        root.write("ui/stencil.png", imagefixtures::encodeSolidPng(40, 40, 255, 255, 255));
        root.write("ui/trap.png", imagefixtures::encodeSolidPng(50, 30, 255, 255, 255));
        gameSettings().image_paths[GUARDTOWER_BUTTON_STENCIL] = "ui/stencil.png";
    }
    // The touches are autoreleased, so the pool is popped while the director of the base fixture
    // is still there.
    void TearDown() override {
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    static void actions(float dt) { ge::GEDirector::sharedDirector()->getActionManager()->update(dt); }
    static ge::GETouch* touchAt(float x, float y) {
        auto* touch = new ge::GETouch();
        touch->autorelease();
        // Tests give y upwards from the bottom, while setTouchInfo is given it measured from the
        // top.
        touch->setTouchInfo(0, x, static_cast<float>(kHeight) - y);
        return touch;
    }
    battletest::ResourceRoot root;
};

TEST_F(CooldownButtonTest, ASkillButtonIsTappableAgainAfterItsCooldownAndEndsOnce) {
    CountingSkillButton* button = CountingSkillButton::make(3.0f);
    ASSERT_NE(button, nullptr);
    button->onEnter();
    ASSERT_NE(button->getItem(), nullptr);
    EXPECT_FALSE(button->isCoolingDown());

    button->startCooldown();
    EXPECT_EQ(button->starts, 1);
    EXPECT_FALSE(button->getItem()->isEnabled());
    actions(0.0f);
    actions(1.0f);
    button->startCooldown();
    EXPECT_EQ(button->getProgress()->getPercentage(), 0.0f) << "a restart begins a fresh sweep";
    actions(0.0f);
    // The restart counts from zero: 2.9 of 3 seconds is still cooling, though the abandoned
    // sweep's 1.0 would have made it 3.9. The next 0.15 brings it to 3.05 and ends it.
    actions(2.9f);
    EXPECT_TRUE(button->isCoolingDown());
    EXPECT_FALSE(button->getItem()->isEnabled());
    actions(0.15f);
    EXPECT_FALSE(button->isCoolingDown());
    EXPECT_TRUE(button->getItem()->isEnabled());
    // Far past both sweeps, so a late end from the abandoned one would show up in the count.
    actions(5.0f);
    EXPECT_EQ(button->ends, 1) << "one end for the restarted sweep";

    button->startCooldown();
    actions(0.0f);
    actions(1.5f);
    button->endCooldown();
    EXPECT_TRUE(button->getItem()->isEnabled());
    actions(5.0f);
    EXPECT_EQ(button->ends, 1) << "ending by hand skips onCooldownEnd";
    EXPECT_FALSE(button->geTouchBegan(touchAt(0, 0), nullptr)) << "the layer never claims a tap itself";
    button->onExit();
}

TEST_F(CooldownButtonTest, TowerButtonsClaimTouchesOnlyWhenUnaffordableOrCoolingDown) {
    battletest::HeldBattlefield field;
    TrapButton* button = TrapButton::create("ui/trap.png", 2.0f, 30);
    ASSERT_NE(button, nullptr);
    button->setPosition(100.0f, 200.0f);
    button->onEnter();
    field->getTrapButtons().push_back(button);
    const ge::GERect rect = button->getRect();
    // The rectangle is centred on the position: 100 - 50 / 2 = 75 and 200 - 30 / 2 = 185, from the
    // 50 by 30 picture.
    EXPECT_FLOAT_EQ(rect.origin.x, 75.0f);
    EXPECT_FLOAT_EQ(rect.origin.y, 185.0f);
    EXPECT_FLOAT_EQ(rect.size.width, 50.0f);

    struct Case {
        const char* name;
        int redStone;
        bool cooling;
        float x, y;
        bool claimed;
    } cases[] = {
        {"affordable and ready: the battle layer gets it", 30, false, 100, 200, false},
        {"affordable, cooling down", 30, true, 100, 200, true},
        {"too dear", 29, false, 100, 200, true},
        {"too dear, outside", 29, false, 200, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the cooldown that the case before may have left running.
        button->endCooldown();
        // Relies on the stock stopping at zero: the large withdrawal empties it, and the next line
        // then sets exactly the case's amount. At a price of 30, 30 is enough and 29 is not.
        field->addRedStone(-1000);
        field->addRedStone(c.redStone);
        EXPECT_EQ(button->isEnabledLook(), c.redStone >= 30);
        EXPECT_EQ(button->getNormalSprite()->getColor().r, c.redStone >= 30 ? 255 : SpecialButton::kDisabledGrey);
        // Comes after the stock is set, because a button the player cannot afford refuses to start
        // cooling.
        if (c.cooling) {
            button->startCooldown();
        }
        EXPECT_EQ(button->geTouchBegan(touchAt(c.x, c.y), nullptr), c.claimed);
    }
    button->endCooldown();
    // The last case left 29 red stones, one short of the price.
    button->startCooldown();
    EXPECT_FALSE(button->isCoolingDown()) << "an unaffordable button does not cool down";
    button->onExit();
}

} // namespace
