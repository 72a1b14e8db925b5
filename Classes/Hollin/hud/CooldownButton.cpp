/*
 * Runs the recharge of battle buttons with a radial sweep that is also their clock. Starting a
 * cooldown shows a stencil and runs a progress timer; at 100 percent the timer calls
 * sweepFinished, which tells the subclass through onCooldownEnd and then resets the pictures with
 * endCooldown. Whether a button is recharging is read from the stencil's visibility, not from a
 * flag of its own. SkillButton takes taps through a menu item that is disabled meanwhile, while
 * SpecialButton lets taps through when ready and claims them when disabled or sweeping. The hero's
 * button hangs its stars, glows and lock effects on the menu item.
 */
#include "hud/CooldownButton.h"

#include "ActionKinds.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "Sprite.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionInstant.h"
#include "actions/GEActionProgressTimer.h"
#include "app/GameSettings.h"
#include "battle/Battlefield.h"
#include "hud/LabelPrograss.h"
#include "nodes/GEDirector.h"
#include "nodes/GEProgressTimer.h"
#include "nodes/GESprite.h"
#include "platform/GETouch.h"
#include "platform/GETouchDispatcher.h"
#include "text/GELabelAtlas.h"
#include "text/GEMenu.h"
#include "text/GEMenuItemSprite.h"
#include "units/Hero.h"
#include "weapons/Weapon.h"

#include <cstdio>

namespace {
// The button's picture lies at -100, the stencil at the default 0 and the sweep at 100, so the
// sweep uncovers the normal picture over the stencil.
constexpr int kItemZ = -100;
constexpr int kSweepZ = 100;
} // namespace

// CooldownSweep -------------------------------------------------------------------------------------

void CooldownSweep::build(ge::GENode* button, const std::string& stencil, const std::string& normal) {
    m_stencil = GK::createCoreSprite(stencil);
    if (m_stencil != nullptr) {
        m_stencil->setPosition(0.0f, 0.0f);
        m_stencil->setVisible(false);
        button->addChild(m_stencil);
    }
    // The timer needs a sprite of its own, as the button's picture is already in use below it.
    ge::GESprite* sweepPicture = GK::createCoreSprite(normal);
    m_progress = sweepPicture != nullptr ? ge::GEProgressTimer::create(sweepPicture) : nullptr;
    if (m_progress != nullptr) {
        m_progress->setPosition(0.0f, 0.0f);
        m_progress->setVisible(false);
        button->addChild(m_progress, kSweepZ);
    }
}

void CooldownSweep::start(float seconds, ge::GEObject* target, ge::SEL_CallFunc finished) {
    if (m_stencil != nullptr) {
        m_stencil->setVisible(true);
    }
    // The timer carries the clock, so without it the stencil shows but `finished` is not called.
    if (m_progress == nullptr) {
        return;
    }
    // A restart drops the earlier run together with its pending `finished` call, so two runs never
    // overlap.
    m_progress->stopAllActions();
    m_progress->setPercentage(0.0f);
    m_progress->setVisible(true);
    m_progress->setType(ge::kGEProgressTimerTypeRadial);
    // The percentage grows evenly from 0 to 100: with 8 seconds, a quarter of the circle is
    // uncovered after 2. The callback comes last in the sequence, once the circle is full.
    m_progress->runAction(ge::GESequence::createWithTwoActions(ge::GEProgressTo::create(seconds, 100.0f),
                                                               ge::GECallFunc::create(target, finished)));
}

// Also cuts a running recharge short: stopping the actions drops the pending `finished` call, so
// onCooldownEnd does not follow from here.
void CooldownSweep::end() {
    if (m_stencil != nullptr) {
        m_stencil->setVisible(false);
    }
    if (m_progress != nullptr) {
        m_progress->setVisible(false);
        m_progress->stopAllActions();
        m_progress->setPercentage(0.0f);
    }
}

bool CooldownSweep::isStencilVisible() const {
    return m_stencil != nullptr && m_stencil->isVisible();
}

bool CooldownSweep::isSweepVisible() const {
    return m_progress != nullptr && m_progress->isVisible();
}

// SkillButton ---------------------------------------------------------------------------------------

SkillButton* SkillButton::create(float cooldown, const std::string& stencil, const std::string& normal,
                                 const std::string& pressed) {
    auto* button = new SkillButton();
    // The four-argument init hides the layer's own init(), hence the qualified name. The layer is
    // set up first, and a failure there skips the rest.
    return ge::finishCreate(button, button->ge::GELayer::init() && button->init(cooldown, stencil, normal, pressed));
}

bool SkillButton::init(float cooldown, const std::string& stencil, const std::string& normal,
                       const std::string& pressed) {
    ge::GESprite* normalSprite = GK::createCoreSprite(normal);
    ge::GESprite* pressedSprite = GK::createCoreSprite(pressed);
    // The disabled look is a second copy of the normal picture at about half brightness: a channel
    // of 200 shows as about 100.
    ge::GESprite* disabledSprite = GK::createCoreSprite(normal);
    if (disabledSprite != nullptr) {
        disabledSprite->setColor(ge::geColor3B{128, 128, 128});
    }
    // A missing normal picture leaves the button without item and menu, yet init still succeeds;
    // this is why m_item is tested wherever it is used.
    if (normalSprite != nullptr) {
        m_item = ge::GEMenuItemSprite::create(normalSprite, pressedSprite, disabledSprite, this,
                                              static_cast<ge::SEL_MenuHandler>(&SkillButton::itemActivated));
    }
    if (m_item != nullptr) {
        m_item->setPosition(0.0f, 0.0f);
        m_menu = ge::GEMenu::create(m_item, nullptr);
    }
    if (m_menu != nullptr) {
        m_menu->setPosition(0.0f, 0.0f);
        addChild(m_menu, kItemZ);
    }
    m_sweep.build(this, stencil, normal);
    setTouchEnabled(true);
    m_cooldown = cooldown;
    return true;
}

void SkillButton::registerWithTouchDispatcher() {
    ge::GEDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, 0, true);
}

// Claims a touch for an armed button so that it goes no further, even while the disabled item
// ignores it. The tap itself is handled by the menu item through itemActivated.
bool SkillButton::geTouchBegan(ge::GETouch* touch, ge::GEEvent*) {
    if (!m_touchArmed || m_item == nullptr) {
        return false;
    }
    // A hidden ancestor hides the button too, so the whole parent chain is checked before a touch
    // is claimed.
    for (ge::GENode* node = m_item; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    const ge::GEPoint local = m_item->convertToNodeSpace(touch->getLocation());
    const ge::GESize size = m_item->getContentSize();
    // The left and bottom edges count as inside, the right and top ones do not: a 60 point wide
    // item takes x from 0 to just under 60.
    return local.x >= 0 && local.y >= 0 && local.x < size.width && local.y < size.height;
}

void SkillButton::itemActivated(ge::GEObject*) {
    onClick();
}

// The item is disabled first, which greys it and keeps further taps from reaching onClick.
// onCooldownStart runs when the sweep is already under way.
void SkillButton::startCooldown() {
    if (m_item != nullptr) {
        m_item->setEnabled(false);
    }
    m_sweep.start(m_cooldown, this, static_cast<ge::SEL_CallFunc>(&SkillButton::sweepFinished));
    onCooldownStart();
}

void SkillButton::sweepFinished() {
    // The end callback may take the button off its layer (a building's clock ends its building); the
    // button stays alive until both calls have returned.
    retain();
    // The callback runs while the stencil is still up, so isCoolingDown() still answers true in it
    // when there is a stencil. A recharge started from the callback would be ended at once by the
    // next call.
    onCooldownEnd();
    endCooldown();
    release();
}

void SkillButton::endCooldown() {
    m_sweep.end();
    if (m_item != nullptr) {
        m_item->setEnabled(true);
    }
}

bool SkillButton::isCoolingDown() const {
    return m_sweep.isStencilVisible();
}

// SpecialButton -------------------------------------------------------------------------------------

bool SpecialButton::init(float cooldown, const std::string& stencil, const std::string& normal) {
    setAnchorPoint(ge::GEPoint(0.5f, 0.5f));
    m_normal = GK::createCoreSprite(normal);
    if (m_normal != nullptr) {
        m_normal->setPosition(0.0f, 0.0f);
        addChild(m_normal, kItemZ);
    }
    m_sweep.build(this, stencil, normal);
    setTouchEnabled(true);
    m_cooldown = cooldown;
    return true;
}

void SpecialButton::registerWithTouchDispatcher() {
    ge::GEDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, 0, true);
}

void SpecialButton::startCooldown() {
    // A disabled button ignores the request, so no sweep runs and onCooldownEnd will not be called
    // for it.
    if (m_enabled) {
        m_sweep.start(m_cooldown, this, static_cast<ge::SEL_CallFunc>(&SpecialButton::sweepFinished));
    }
}

void SpecialButton::sweepFinished() {
    onCooldownEnd();
    endCooldown();
}

void SpecialButton::endCooldown() {
    m_sweep.end();
}

bool SpecialButton::isCoolingDown() const {
    return m_sweep.isStencilVisible();
}

// Changes more than the look: the flag also decides whether a recharge may start and whether
// touches are claimed. A sweep already running goes on.
void SpecialButton::setEnabledLook(bool enabled) {
    m_enabled = enabled;
    if (m_normal != nullptr) {
        const unsigned char level = enabled ? 255 : kDisabledGrey;
        m_normal->setColor(ge::geColor3B{level, level, level});
    }
}

// The picture's box in the parent's coordinates, in whole points and without regard to scale. At
// position (100.7, 50) a 65 x 40 picture gives left 100 - 32 = 68 and bottom 50 - 20 = 30. Without
// a picture the box is empty.
ge::GERect SpecialButton::getRect() const {
    const int x = static_cast<int>(getPositionX());
    const int y = static_cast<int>(getPositionY());
    const int w = m_normal != nullptr ? static_cast<int>(m_normal->getContentSize().width) : 0;
    const int h = m_normal != nullptr ? static_cast<int>(m_normal->getContentSize().height) : 0;
    return ge::GERect(static_cast<float>(x - w / 2), static_cast<float>(y - h / 2), static_cast<float>(w),
                      static_cast<float>(h));
}

bool SpecialButton::geTouchBegan(ge::GETouch* touch, ge::GEEvent*) {
    if (m_normal == nullptr) {
        return false;
    }
    const ge::GEPoint local = m_normal->convertToNodeSpace(touch->getLocation());
    const ge::GESize size = m_normal->getContentSize();
    const bool inside = local.x >= 0 && local.y >= 0 && local.x < size.width && local.y < size.height;
    if (!inside) {
        return false;
    }
    // A ready button declines the touch, leaving the tap to other receivers; a disabled or
    // recharging one claims it, so nothing beneath reacts.
    return !m_enabled || m_sweep.isSweepVisible();
}

// TrapButton ----------------------------------------------------------------------------------------

TrapButton* TrapButton::create(const std::string& normal, float cooldown, int cost) {
    auto* button = new TrapButton();
    return ge::finishCreate(button, button->ge::GELayer::init() && button->init(normal, cooldown, cost));
}

bool TrapButton::init(const std::string& normal, float cooldown, int cost) {
    const GameSettings& settings = gameSettings();
    const bool built = SpecialButton::init(cooldown, settings.getImagePath(GUARDTOWER_BUTTON_STENCIL), normal);
    // Room for any 32-bit cost: the longest, -2147483648, takes 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", cost);
    // Both sizes must be positive, since they are cast to unsigned below; without a usable font
    // the button simply shows no price.
    if (!settings.icon_label_font.empty() && settings.icon_label_char_width > 0 &&
        settings.icon_label_char_height > 0) {
        // The font picture's cells follow character codes from '.', so '0' is the third cell,
        // after '.' and '/'.
        if (ge::GELabelAtlas* label = ge::GELabelAtlas::create(
                text, settings.icon_label_font.c_str(), static_cast<unsigned>(settings.icon_label_char_width),
                static_cast<unsigned>(settings.icon_label_char_height), '.')) {
            label->setAnchorPoint(ge::GEPoint(0.5f, 0.5f));
            label->setPosition(settings.icon_label_offset_x, settings.icon_label_offset_y);
            // Far above the sweep's 100, so the price stays readable during a recharge.
            addChild(label, 10000);
        }
    }
    m_cost = cost;
    return built;
}

// HeroSkillButton -----------------------------------------------------------------------------------

HeroSkillButton* HeroSkillButton::create() {
    auto* button = new HeroSkillButton();
    // Sets up the bare layer; the item, sweep and stars come with the later init() call, which
    // needs the skill's pictures.
    return ge::finishCreate(button, button->ge::GELayer::init());
}

bool HeroSkillButton::init(float cooldown, const std::string& stencil, const std::string& normal,
                           const std::string& pressed) {
    // Must come first, because the stars below are attached to the item it builds.
    if (!SkillButton::init(cooldown, stencil, normal, pressed)) {
        return false;
    }
    // A tap on a recharging skill ends on its button: the hero does not walk off.
    setTouchArmed(true);
    const GameSettings& settings = gameSettings();
    m_stars = LabelPrograss::create("", settings.getImagePath(COMMON_SKILL_STAR));
    if (m_stars != nullptr && getItem() != nullptr) {
        m_stars->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
        m_stars->setPosition(settings.skill_button_star_offset_x, settings.skill_button_star_offset_y);
        getItem()->addChild(m_stars, kStarsZ);
    }
    return true;
}

// Looked up afresh on each call, so no pointer to a hero is held between taps; null without a
// battlefield or hero, or when the hero is dead.
Hero* HeroSkillButton::livingHero() {
    Battlefield* field = Battlefield::current();
    Hero* hero = field != nullptr ? field->getHero() : nullptr;
    return hero != nullptr && !hero->isDead() ? hero : nullptr;
}

// A skill number of -1 stands for no skill and gives null, as does a dead or absent hero.
Weapon* HeroSkillButton::skillWeapon() const {
    Hero* hero = livingHero();
    return hero != nullptr && m_skillNumber != -1 ? hero->getWeaponSlot().getWeapon(m_skillNumber) : nullptr;
}

void HeroSkillButton::onClick() {
    Hero* hero = livingHero();
    if (isCoolingDown() || hero == nullptr) {
        return;
    }
    hero->useSkill(m_skillNumber);
    startCooldown();
    // The weapon is fetched after the skill was used, which checks again that the hero is alive;
    // otherwise there is no glow.
    if (Weapon* weapon = skillWeapon()) {
        playGlow(*weapon);
    }
}

void HeroSkillButton::onCooldownEnd() {
    // The same glow as on use now marks the skill as ready, unless the hero has died meanwhile.
    if (Weapon* weapon = skillWeapon()) {
        playGlow(*weapon);
    }
}

void HeroSkillButton::playGlow(const Weapon& weapon) {
    ge::GESprite* glow = getItem() != nullptr ? GK::createCoreSprite(weapon.getIconNormal()) : nullptr;
    if (glow == nullptr) {
        return;
    }
    glow->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
    // Additive blending brightens what lies beneath: 100 plus 80 gives 180, capped at 255.
    glow->setBlendFunc(ge::geBlendFunc{GL_ONE, GL_ONE});
    getItem()->addChild(glow);
    // The glow removes itself after fading, so repeated uses leave no sprites piled up on the
    // item.
    glow->runAction(ge::GESequence::createWithTwoActions(GK::Action::FadeOut::create(kGlowSeconds, 0.0f, 1.0f),
                                                         GK::Action::Remove::createWithNode(glow)));
}

// Builds an effect and starts its actions but does not attach it; the caller adds it to the item.
// A result other than null also proves that the item exists, so callers use getItem() unchecked.
GK::Object* HeroSkillButton::makeEffect(const char* file, bool centred) const {
    ge::GENode* item = getItem();
    GK::Object* effect = item != nullptr ? GK::createObjectFromFile(file, 1) : nullptr;
    if (effect == nullptr) {
        return nullptr;
    }
    if (centred) {
        const ge::GESize size = item->getContentSize();
        effect->setPosition(size.width * 0.5f, size.height * 0.5f);
    }
    effect->applyAction();
    return effect;
}

void HeroSkillButton::setLevel(int level) {
    // An unchanged level returns here, so repeated updates do not replay the level effect.
    if (level == m_level) {
        return;
    }
    if (m_stars != nullptr) {
        m_stars->setValue(level);
    }
    m_level = level;
    if (GK::Object* effect = makeEffect(kLevelEffectFile, false)) {
        effect->collectTriggers();
        getItem()->addChild(effect);
    }
}

void HeroSkillButton::setLocked(bool locked) {
    if (locked == m_locked) {
        return;
    }
    m_locked = locked;
    if (locked) {
        if (GK::Object* overlay = makeEffect(kLockedFile, true)) {
            // The tag is how unlocking finds this overlay again, as no pointer to it is kept.
            getItem()->addChild(overlay, 0, kLockedOverlayTag);
        }
        return;
    }
    if (getItem() != nullptr) {
        getItem()->removeChildByTag(kLockedOverlayTag, true);
    }
    // Reached just on a change from locked to unlocked, so a skill that was never locked does not
    // play it.
    if (GK::Object* effect = makeEffect(kUnlockedFile, true)) {
        getItem()->addChild(effect);
    }
}
