/*
 * Joins a menu item, which takes the taps of a ready button, with a cooldown sweep drawn over it.
 * startCooldown disables the item and starts the sweep; the sweep's end calls sweepFinished, which
 * runs the subclass's hook and then makes the item ready again. The layer's own touch handler
 * works beside the menu and catches touches on a disabled item.
 */
#include "hud/SkillButton.h"

#include "Sprite.h"
#include "nodes/GEDirector.h"
#include "nodes/GEProgressTimer.h"
#include "nodes/GESprite.h"
#include "platform/GETouch.h"
#include "platform/GETouchDispatcher.h"
#include "text/GEMenu.h"
#include "text/GEMenuItemSprite.h"

SkillButton* SkillButton::create(float cooldown, const std::string& stencil, const std::string& normal,
                                 const std::string& pressed) {
    auto* button = new SkillButton();
    // The layer's own init is called by its qualified name, as the four-argument init does not
    // call it; the second call is virtual.
    return ge::finishCreate(button, button->ge::GELayer::init() && button->init(cooldown, stencil, normal, pressed));
}

bool SkillButton::init(float cooldown, const std::string& stencil, const std::string& normal,
                       const std::string& pressed) {
    ge::GESprite* normalSprite = GK::createCoreSprite(normal);
    ge::GESprite* pressedSprite = GK::createCoreSprite(pressed);
    // The disabled look needs a sprite of its own, since tinting the normal one would grey the
    // ready button too.
    ge::GESprite* disabledSprite = GK::createCoreSprite(normal);
    if (disabledSprite != nullptr) {
        disabledSprite->setColor(ge::geColor3B{128, 128, 128});
    }
    if (normalSprite != nullptr) {
        m_item = ge::GEMenuItemSprite::create(normalSprite, pressedSprite, disabledSprite, this,
                                              static_cast<ge::SEL_MenuHandler>(&SkillButton::itemActivated));
    }
    if (m_item != nullptr) {
        m_item->setPosition(0.0f, 0.0f);
        // The null ends the menu's variable argument list.
        m_menu = ge::GEMenu::create(m_item, nullptr);
    }
    if (m_menu != nullptr) {
        m_menu->setPosition(0.0f, 0.0f);
        addChild(m_menu, CooldownSweep::kItemZ);
    }
    m_sweep.build(this, stencil, normal);
    setTouchEnabled(true);
    m_cooldown = cooldown;
    return true;
}

void SkillButton::registerWithTouchDispatcher() {
    ge::GEDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, 0, true);
}

bool SkillButton::geTouchBegan(ge::GETouch* touch, ge::GEEvent*) {
    if (!m_touchArmed || m_item == nullptr) {
        return false;
    }
    // A node's visible flag speaks only for itself, so a hidden ancestor must be looked for up to
    // the root; otherwise a button on a hidden panel would still claim touches.
    for (ge::GENode* node = m_item; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    const ge::GEPoint local = m_item->convertToNodeSpace(touch->getLocation());
    const ge::GESize size = m_item->getContentSize();
    // In the item's own space the picture starts at (0, 0), and the far edges are excluded: for a
    // width of 80, x = 0 hits and x = 80 misses.
    const bool inside = local.x >= 0 && local.y >= 0 && local.x < size.width && local.y < size.height;
    if (inside && !m_item->isEnabled()) {
        onDisabledTouch();
    }
    return inside;
}

void SkillButton::itemActivated(ge::GEObject*) {
    onClick();
}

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
    // The hook runs while the item is still disabled. Because endCooldown follows, a cooldown
    // started inside the hook would be ended at once.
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
