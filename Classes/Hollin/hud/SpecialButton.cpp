/*
 * Draws a picture with a cooldown sweep over it and decides which touches go on to whatever lies
 * beneath. The enabled flag set by setEnabledLook governs more than the colour: it also lets
 * startCooldown work and chooses how a touch is answered. The sweep's end runs the hook and then
 * endCooldown.
 */
#include "hud/SpecialButton.h"

#include "Sprite.h"
#include "nodes/GEDirector.h"
#include "nodes/GEProgressTimer.h"
#include "nodes/GESprite.h"
#include "platform/GETouch.h"
#include "platform/GETouchDispatcher.h"

bool SpecialButton::init(float cooldown, const std::string& stencil, const std::string& normal) {
    setAnchorPoint(ge::GEPoint(0.5f, 0.5f));
    m_normal = GK::createCoreSprite(normal);
    if (m_normal != nullptr) {
        m_normal->setPosition(0.0f, 0.0f);
        addChild(m_normal, CooldownSweep::kItemZ);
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
    // A disabled button ignores the call, and the sweep is not started later when it becomes
    // enabled.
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

void SpecialButton::setEnabledLook(bool enabled) {
    // A sweep already running is left alone; only the flag and the tint change.
    m_enabled = enabled;
    if (m_normal != nullptr) {
        const unsigned char level = enabled ? 255 : kDisabledGrey;
        m_normal->setColor(ge::geColor3B{level, level, level});
    }
}

ge::GERect SpecialButton::getRect() const {
    // Whole numbers are used throughout, so halves are dropped: a picture 75 wide at x = 100
    // starts at 100 - 37 = 63 and keeps its width of 75. Without a picture the rectangle is empty.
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
    // Tested before the sweep, so a button both disabled and cooling down still reports the
    // refusal.
    if (!m_enabled) {
        onRefusedTouch();
        return true;
    }
    return m_sweep.isSweepVisible();
}
