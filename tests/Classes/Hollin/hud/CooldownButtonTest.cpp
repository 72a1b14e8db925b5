/*
 * Checks when cooldown buttons in the battle HUD can be tapped, when they claim a touch and how
 * hero skill buttons follow their hero. Time moves only when a test steps the action manager, so a
 * sweep is driven by hand to just before or just past its end. The first two tests use a bare
 * skill button with counters, the third puts a trap button in a held battlefield and varies the
 * red stone, and the last builds a hero from text data and raises it from level 1 to 4. That last
 * test is one continuous story: its levels, child counts and cooldowns carry over from block to
 * block, so its steps cannot be reordered.
 */
#include "units/HeroSkillButton.h"
#include "hud/SkillButton.h"
#include "hud/SpecialButton.h"
#include "hud/TrapButton.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "ImageFixtures.h"
#include "LevelTestData.h"
#include "UnitTestData.h"
#include "nodes/GEActionManager.h"
#include "app/GameSettings.h"
#include "base/GEAutoreleasePool.h"
#include "battle/BattleHud.h"
#include "battle/Battlefield.h"
#include "data/PlayerInfo.h"
#include "hud/LabelPrograss.h"
#include "nodes/GEProgressTimer.h"
#include "nodes/GESprite.h"
#include "platform/GETouch.h"
#include "text/GEMenuItemSprite.h"
#include "units/Hero.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::arrange;

namespace {

// Counts the two cooldown hooks, which lets a test tell a sweep that ran out from one stopped
// through endCooldown().
class CountingSkillButton : public SkillButton {
public:
    static CountingSkillButton* make(float cooldown) {
        auto* button = new CountingSkillButton();
        // The layer's own init runs first, and the && skips the button's init if it fails.
        // finishCreate() receives the combined result.
        return ge::finishCreate(button, button->ge::GELayer::init() &&
                                            button->init(cooldown, "ui/stencil.png", "ui/skill.png", "ui/skill.png"));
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
    // The autorelease pool is popped before the base class tears down, so objects a test
    // autoreleased, such as the touches from touchAt(), are let go first.
    void TearDown() override {
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    // Steps running actions by dt seconds without drawing a frame. Where a test measures a sweep,
    // it sends a zero step after the start and then the real time.
    static void actions(float dt) { ge::GEDirector::sharedDirector()->getActionManager()->update(dt); }
    static ge::GETouch* touchAt(float x, float y) {
        auto* touch = new ge::GETouch();
        touch->autorelease();
        // Tests give y from the bottom of the screen while the touch takes it from the top, hence
        // the flip: y = 200 is passed as kHeight - 200.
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
    // The first sweep has run 1.0 of its 3.0 seconds. Were it still alive beside the new one, the
    // 2.9 seconds below would carry it to 3.9 and end the cooldown too early.
    button->startCooldown();
    EXPECT_EQ(button->getProgress()->getPercentage(), 0.0f) << "a restart begins a fresh sweep";
    actions(0.0f);
    actions(2.9f);
    EXPECT_TRUE(button->isCoolingDown());
    EXPECT_FALSE(button->getItem()->isEnabled());
    // 2.9 + 0.15 = 3.05 seconds, just past the 3.0 second cooldown.
    actions(0.15f);
    EXPECT_FALSE(button->isCoolingDown());
    EXPECT_TRUE(button->getItem()->isEnabled());
    // Five more seconds outlast a whole sweep, so a leftover action would show up as a second end.
    actions(5.0f);
    EXPECT_EQ(button->ends, 1) << "one end for the restarted sweep";

    button->startCooldown();
    actions(0.0f);
    actions(1.5f);
    // Stopped at 1.5 of 3.0 seconds. The item is enabled at once, and the long step afterwards
    // proves that the sweep was removed and not merely hidden.
    button->endCooldown();
    EXPECT_TRUE(button->getItem()->isEnabled());
    actions(5.0f);
    EXPECT_EQ(button->ends, 1) << "ending by hand skips onCooldownEnd";
    button->onExit();
}

TEST_F(CooldownButtonTest, AnArmedSkillButtonSwallowsTapsOnItsItemReadyOrNotWhileItIsOnShow) {
    CountingSkillButton* button = CountingSkillButton::make(3.0f);
    ASSERT_NE(button, nullptr);
    ge::GENode* holder = ge::GENode::create();
    holder->addChild(button);
    // The holder is in no running scene, so adding the button to it does not enter the button; the
    // test has to.
    button->onEnter();
    // The 40 x 40 item lies around the button's origin and reaches 20 units each way, so (5, -5)
    // is on it and (30, 0) is beside it.
    struct Case {
        const char* name;
        bool armed;
        bool cooling;
        bool holderShown;
        float x, y;
        bool claimed;
    } cases[] = {
        {"ready, on the item", true, false, true, 0, 0, true},
        {"cooling down, on the item", true, true, true, 5, -5, true},
        {"cooling down, beside the item", true, true, true, 30, 0, false},
        {"its holder hidden", true, true, false, 0, 0, false},
        {"unarmed, as a clock on the field", false, true, true, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        button->setTouchArmed(c.armed);
        // The cases share one button, so the cooldown of the case before must be ended for "ready"
        // to hold.
        button->endCooldown();
        if (c.cooling) {
            button->startCooldown();
        }
        // Visibility is changed on the parent, not the button: a hidden ancestor must be enough to
        // let the touch through.
        holder->setVisible(c.holderShown);
        EXPECT_EQ(button->geTouchBegan(touchAt(c.x, c.y), nullptr), c.claimed);
    }
    button->endCooldown();
    button->onExit();
}

TEST_F(CooldownButtonTest, TowerButtonsClaimTouchesOnlyWhenUnaffordableOrCoolingDown) {
    battletest::HeldBattlefield field;
    TrapButton* button = TrapButton::create("ui/trap.png", 2.0f, 30);
    ASSERT_NE(button, nullptr);
    button->setPosition(100.0f, 200.0f);
    button->onEnter();
    // The loop below changes just the field's red stone and never touches the button's look. Being
    // in the HUD's trap button list is how the button gets to hear of the new amount.
    field->getHeadsUp().getTrapButtons().push_back(button);
    // The 50 x 30 image is centred on (100, 200): 100 - 25 = 75 and 200 - 15 = 185.
    const ge::GERect rect = button->getRect();
    EXPECT_FLOAT_EQ(rect.origin.x, 75.0f);
    EXPECT_FLOAT_EQ(rect.origin.y, 185.0f);
    EXPECT_FLOAT_EQ(rect.size.width, 50.0f);

    // The price is 30, so 30 red stone is exactly enough and 29 is one short. A touch at x = 200
    // lies beyond the right edge at 125.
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
        button->endCooldown();
        // Empties the purse whatever the last case left. This relies on the amount stopping at
        // zero: 30 - 1000 gives 0, and adding 29 then gives 29.
        field->addRedStone(-1000);
        field->addRedStone(c.redStone);
        EXPECT_EQ(button->isEnabledLook(), c.redStone >= 30);
        EXPECT_EQ(button->getNormalSprite()->getColor().r, c.redStone >= 30 ? 255 : SpecialButton::kDisabledGrey);
        if (c.cooling) {
            button->startCooldown();
        }
        EXPECT_EQ(button->geTouchBegan(touchAt(c.x, c.y), nullptr), c.claimed);
    }
    // The last case left 29 red stone, so the button is still too dear when the cooldown is asked
    // for.
    button->endCooldown();
    button->startCooldown();
    EXPECT_FALSE(button->isCoolingDown()) << "an unaffordable button does not cool down";
    button->onExit();
}

// The glows on a button's item: sprites drawn additively.
int glowsOn(HeroSkillButton* button) {
    int glows = 0;
    ge::GEArray* children = button->getItem()->getChildren();
    // An item without children may have a null array, which counts as no glows.
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        auto* sprite = dynamic_cast<ge::GESprite*>(static_cast<ge::GENode*>(children->objectAtIndex(i)));
        // Both factors at GL_ONE add the sprite to what lies behind it. Sprites with ordinary
        // blending, and children that are no sprites, are passed over.
        if (sprite != nullptr && sprite->getBlendFunc().src == GL_ONE && sprite->getBlendFunc().dst == GL_ONE) {
            ++glows;
        }
    }
    return glows;
}

TEST_F(CooldownButtonTest, HeroSkillButtonsFollowTheHerosSkillsLevelsAndLife) {
    unittest::writeUnitResources(root);
    root.write("ui/star.png", imagefixtures::encodeSolidPng(8, 8, 255, 255, 255));
    for (const char* effect :
         {HeroSkillButton::kLockedFile, HeroSkillButton::kUnlockedFile, HeroSkillButton::kLevelEffectFile}) {
        root.write(effect, leveltest::compileTMD(std::string("<begin=Root>\nname=") + effect + "\n<end>\n"));
    }
    gameSettings().image_paths[COMMON_SKILL_STAR] = "ui/star.png";
    gameSettings().skill_button_star_offset_x = 5.0f;
    gameSettings().skill_button_star_offset_y = -3.0f;
    arrange()->heroLevelCap = 10;
    // The basic attack takes weapon index 0 and gets no button, so button 0 belongs to skill 1
    // (whirl) and button 1 to skill 2 (shout). The third argument comes back as the cooldown, 2.0
    // and 4.0 seconds.
    const std::string slot = "<begin=WeaponSlot>\nname=slot\n" + unittest::slotItem("attack", "", 1.0f, 0) +
                             unittest::slotItem("whirl", "ui/skill.png", 2.0f, 2) +
                             unittest::slotItem("shout", "ui/skill.png", 4.0f, 1) + "<end>\n";

    battletest::HeldBattlefield field;
    Hero hero;
    // The unlock record's index counts buttons, not weapons: index=1 keeps shout locked until
    // level 3, although shout is weapon 2.
    ASSERT_TRUE(unittest::loadUnit(
        hero, root, "farmer/hero.gk",
        unittest::heroText(10, "<begin=UnlockSkill>\nname=u\nlevel=3\nindex=1\n<end>\n", slot.c_str())));
    // createHeroSkillButtons() is handed just a container, so the field must know its hero and
    // level beforehand.
    field->setHeroId(hero.getId());
    field->setHeroLevel(1);
    hero.levelUp(1);
    ge::GENode* container = ge::GENode::create();
    field->getLayer(Battlefield::kLayerHud)->addChild(container);
    field->createHeroSkillButtons(container);

    HeroSkillButton* whirl = field->getHeroSkillButton(0);
    HeroSkillButton* shout = field->getHeroSkillButton(1);
    HeroSkillButton* empty = field->getHeroSkillButton(2);
    ASSERT_NE(whirl, nullptr);
    ASSERT_NE(shout, nullptr);
    ASSERT_NE(empty, nullptr) << "the third skill has no weapon: its button stays empty";
    EXPECT_EQ(field->getHeroSkillButton(3), nullptr);
    EXPECT_EQ(field->getHeroSkillButton(-1), nullptr);
    struct Built {
        HeroSkillButton* button;
        float x;
        int skill;
        float cooldown;
        bool locked;
    } built[] = {{whirl, 0.0f, 1, 2.0f, false}, {shout, 60.0f, 2, 4.0f, true}};
    for (const Built& b : built) {
        SCOPED_TRACE(b.skill);
        ASSERT_NE(b.button->getItem(), nullptr);
        EXPECT_EQ(b.button->getParent(), container);
        EXPECT_FLOAT_EQ(b.button->getPositionX(), b.x);
        EXPECT_EQ(b.button->getSkillNumber(), b.skill);
        EXPECT_FLOAT_EQ(b.button->getCooldown(), b.cooldown);
        EXPECT_EQ(b.button->isLocked(), b.locked);
        EXPECT_TRUE(b.button->isTouchArmed()) << "a skill button swallows its taps";
        EXPECT_EQ(b.button->getItem()->isEnabled(), !b.locked);
        EXPECT_EQ(b.button->getItem()->getChildByTag(HeroSkillButton::kLockedOverlayTag) != nullptr, b.locked);
        ASSERT_NE(b.button->getStars(), nullptr);
        EXPECT_EQ(b.button->getStars()->getParent(), b.button->getItem());
        EXPECT_FLOAT_EQ(b.button->getStars()->getPositionX(), 5.0f);
    }
    // A button without a weapon exists but has neither parent nor item, so getItem() has to be
    // checked before use.
    EXPECT_EQ(empty->getParent(), nullptr);
    EXPECT_EQ(empty->getItem(), nullptr);

    // Level 2 shows each skill weapon's level as stars, with the level-up effect once.
    const unsigned int whirlChildren = whirl->getItem()->getChildrenCount();
    hero.levelUp(2);
    EXPECT_EQ(whirl->getStars()->getValue(), 2);
    EXPECT_EQ(shout->getStars()->getValue(), 1);
    // The stars were already there at level 1, so the one added child is the effect.
    EXPECT_EQ(whirl->getItem()->getChildrenCount(), whirlChildren + 1);

    // Only unlocked skills come back from their cooldown at a reset.
    whirl->startCooldown();
    shout->startCooldown();
    // At level 2 shout is still locked, so its sweep survives the reset and is ended by hand
    // before the next block.
    field->resetUnlockedSkillButtons();
    EXPECT_FALSE(whirl->isCoolingDown());
    EXPECT_TRUE(shout->isCoolingDown());
    shout->endCooldown();

    // Level 3 unlocks the second skill; the unchanged levels play no effect.
    hero.levelUp(3);
    EXPECT_FALSE(shout->isLocked());
    EXPECT_EQ(shout->getItem()->getChildByTag(HeroSkillButton::kLockedOverlayTag), nullptr);
    EXPECT_EQ(whirl->getItem()->getChildrenCount(), whirlChildren + 1);
    // Indices on either side of the valid 0 to 2 must be ignored.
    field->unlockHeroSkillButton(-1);
    field->unlockHeroSkillButton(3);
    field->enableHeroSkillButtons(true);
    EXPECT_TRUE(shout->getItem()->isEnabled());

    // A tap casts the skill, starts the cooldown and glows; the end of the cooldown glows again.
    whirl->getItem()->activate();
    EXPECT_EQ(hero.getCurrentSkill(), 1);
    EXPECT_TRUE(whirl->isCoolingDown());
    EXPECT_EQ(glowsOn(whirl), 1);
    actions(0.0f);
    actions(0.8f);
    EXPECT_EQ(glowsOn(whirl), 0) << "the glow fades and goes";
    // 0.8 + 1.3 = 2.1 seconds, past whirl's 2.0. The steps after this check let the second glow
    // fade, so the count is back at zero for the end of the test.
    actions(1.3f);
    EXPECT_FALSE(whirl->isCoolingDown());
    EXPECT_EQ(glowsOn(whirl), 1);
    actions(0.0f);
    actions(1.0f);

    // Levelling up through experience ends the cooldowns of the unlocked skills.
    whirl->startCooldown();
    GameObj::sendMessageTo(hero.getId(), -1, GOMSG_ADD_EXP, 1000, 0);
    // No action step runs between the start and the check, so the sweep cannot have run out by
    // itself; the level-up must have ended it.
    hero.update(0.1f);
    EXPECT_EQ(hero.getLevel(), 4);
    EXPECT_FALSE(whirl->isCoolingDown());

    // Death disables the skills; a tap on a dead hero's skill does nothing.
    hero.setLife(0);
    EXPECT_FALSE(whirl->getItem()->isEnabled());
    EXPECT_FALSE(shout->getItem()->isEnabled());
    // Calls the handler directly, because a disabled item would not pass the tap on. This tests
    // the button's own check of the hero's life.
    whirl->onClick();
    EXPECT_FALSE(whirl->isCoolingDown());
    EXPECT_EQ(glowsOn(whirl), 0);
}

} // namespace
