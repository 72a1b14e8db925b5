/*
 * Runs the cooldown visuals of a button. build makes the parts once and hangs them hidden under
 * the button; start and end then only toggle, reset and animate those parts. The timer's action
 * sequence carries the completion callback, so control returns to the button through the timer and
 * not through a schedule kept here.
 */
#include "hud/CooldownSweep.h"

#include "Sprite.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionProgressTimer.h"
#include "nodes/GEProgressTimer.h"
#include "nodes/GESprite.h"

namespace {
constexpr int kSweepZ = 100;
} // namespace

void CooldownSweep::build(ge::GENode* button, const std::string& stencil, const std::string& normal) {
    m_stencil = GK::createCoreSprite(stencil);
    if (m_stencil != nullptr) {
        m_stencil->setPosition(0.0f, 0.0f);
        m_stencil->setVisible(false);
        button->addChild(m_stencil);
    }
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
    if (m_progress == nullptr) {
        return;
    }
    // The earlier sequence must go first, or its callback would still fire: with 8 seconds
    // restarted after 3, the old one would report the end at 8 instead of 11.
    m_progress->stopAllActions();
    m_progress->setPercentage(0.0f);
    m_progress->setVisible(true);
    m_progress->setType(ge::kGEProgressTimerTypeRadial);
    m_progress->runAction(ge::GESequence::createWithTwoActions(ge::GEProgressTo::create(seconds, 100.0f),
                                                               ge::GECallFunc::create(target, finished)));
}

void CooldownSweep::end() {
    if (m_stencil != nullptr) {
        m_stencil->setVisible(false);
    }
    if (m_progress != nullptr) {
        m_progress->setVisible(false);
        // This also drops a pending callback, so ending early does not lead to `finished` later.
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
