/*
 * Lays a row of dots between two points, animates them and hides them after a countdown. init must
 * succeed first, as it makes the container that setPath adds dots to. Then setPath places the dots
 * and show animates them from those positions. Once update has run the time out, only hide makes
 * the container visible again, so a further display takes hide, setPath and show in that order.
 */
#include "world/MarchPath.h"

#include "Log.h"
#include "Sprite.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionMotion.h"
#include "app/GameSettings.h"
#include "world/FieldStage.h"
#include "nodes/GESprite.h"
#include "nodes/GESpriteBatchNode.h"

#include <cmath>

MarchPath::~MarchPath() {
    // The reference taken in init keeps the container alive through its removal from the parent;
    // it is given back last.
    if (m_container != nullptr) {
        m_container->removeFromParentAndCleanup(true);
        m_container->release();
    }
}

bool MarchPath::init() {
    // The sample only lends its texture: the batch and every dot share it.
    ge::GESprite* sample = GK::createCoreSprite(gameSettings().getImagePath(BATTLEFIELD_BLUE_BALL));
    if (sample == nullptr) {
        GK_LOG_ERROR("march path picture missing", "game.world");
        return false;
    }
    m_container = ge::GESpriteBatchNode::createWithTexture(sample->getTexture());
    if (m_container == nullptr) {
        return false;
    }
    m_container->retain();
    if (FieldStage* field = FieldStage::current()) {
        field->reorderObject(m_container, true);
    }
    return true;
}

void MarchPath::setPath(const ge::GEPoint& start, const ge::GEPoint& end) {
    if (m_container == nullptr) {
        return;
    }
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    const int length = static_cast<int>(std::sqrt(dx * dx + dy * dy));
    // A length of 45 gives 4 dots at t = 0, 0.25, 0.5 and 0.75, so 11.25 apart: the remainder is
    // spread over the gaps. Below 10 the count is 0 and the division by it is never reached.
    const int count = length / 10;
    while (static_cast<int>(m_dots.size()) < count) {
        ge::GESprite* dot = ge::GESprite::createWithTexture(m_container->getTexture());
        dot->setVisible(false);
        m_container->addChild(dot);
        m_dots.push_back(dot);
    }
    m_laid = length >= 10 ? count : 0;
    for (int i = 0; i < m_laid; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(count);
        m_dots[i]->setVisible(true);
        m_dots[i]->setPosition(start.x + dx * t, start.y + dy * t);
    }
    for (size_t i = static_cast<size_t>(m_laid); i < m_dots.size(); ++i) {
        m_dots[i]->setVisible(false);
    }
}

void MarchPath::show() {
    m_shown = true;
    m_timeLeft = kShowSeconds;
    // Each dot flows to the next one and snaps back; the last laid dot stays, as it has no successor on
    // the path.
    for (int i = 0; i + 1 < m_laid; ++i) {
        ge::GESprite* dot = m_dots[i];
        const ge::GEPoint own(dot->getPositionX(), dot->getPositionY());
        const ge::GEPoint next(m_dots[i + 1]->getPositionX(), m_dots[i + 1]->getPositionY());
        // Drops the earlier endless glide, so that a repeated show does not leave two moves on one
        // dot.
        dot->stopAllActions();
        dot->runAction(
            ge::GERepeatForever::create(static_cast<ge::GEActionInterval*>(ge::GESequence::createWithTwoActions(
                ge::GEMoveTo::create(0.5f, next), ge::GEMoveTo::create(0.001f, own)))));
    }
}

void MarchPath::hide() {
    m_shown = false;
    if (m_container != nullptr) {
        m_container->setVisible(true);
    }
    for (ge::GESprite* dot : m_dots) {
        dot->setVisible(false);
        dot->stopAllActions();
    }
}

void MarchPath::update(float elapsed) {
    if (!m_shown) {
        return;
    }
    m_timeLeft -= elapsed;
    if (m_timeLeft <= 0.0f) {
        // Hides only the container; the dots keep their own visibility and actions until hide.
        if (m_container != nullptr) {
            m_container->setVisible(false);
        }
        m_shown = false;
    }
}
