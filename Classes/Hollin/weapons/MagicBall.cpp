/*
 * Carries a spell's effects from launch to explosion and tells its listener what happens on the
 * way. After init, flyTo runs the movement as an action while update asks for contact; whichever
 * ends the flight first calls explode. From then on update only times the explosion, until the
 * explode event or the timeout finishes the ball. Both ways of finishing, and cleanup, clear
 * m_listener before they call it, so finished is heard at most once.
 */
#include "weapons/MagicBall.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionInstant.h"
#include "actions/GEActionMotion.h"

#include <cmath>

MagicBall* MagicBall::create() {
    return ge::finishCreate(new MagicBall(), true);
}

namespace {

GK::Object* loadEffect(const std::string& file) {
    GK::Object* effect = GK::createObjectFromFile(file.c_str(), 1);
    if (effect == nullptr) {
        GK_LOG_ERROR_FOR("init", GK::stringFormat("load magic ball file %s failed!", file.c_str()), "weapon.magicball");
    }
    return effect;
}

} // namespace

bool MagicBall::init(const std::string& flyFile, const std::string& explodeFile, int speed, bool bezier) {
    m_speed = speed;
    m_bezier = bezier;
    m_flyObject = loadEffect(flyFile);
    if (m_flyObject == nullptr) {
        return false;
    }
    m_flyObject->collectTriggers();
    addChild(m_flyObject);
    m_explodeObject = loadEffect(explodeFile);
    if (m_explodeObject == nullptr) {
        return false;
    }
    m_explodeObject->setVisible(false);
    addChild(m_explodeObject);
    GK::Object* ball = m_flyObject->findObjectByName(kBallObjectName, 1);
    // A fly effect without the named object is logged but still accepted.
    if (ball == nullptr) {
        m_ballObjectId = -1;
        GK_LOG_ERROR_FOR("init", GK::stringFormat("MagicBall [%s] object not found!\n", kBallObjectName), "MAGICBALL");
    } else {
        ball->collectTriggers();
        m_ballObjectId = ball->getObjectId();
    }
    // Scheduled last, so that a ball whose effects failed to load is not kept alive by its update.
    scheduleUpdate();
    return true;
}

void MagicBall::flyTo(const ge::GEPoint& point) {
    m_targetPoint = point;
    m_distance = ge::ptDistance(getPosition(), point);
    startFlight();
}

void MagicBall::startFlight() {
    m_flyObject->setPosition(0.0f, 0.0f);
    m_flyObject->stopAllActionsRecursive();
    m_flyObject->applyAction();
    // The speed divides the distance below, so 0 becomes 1. A distance of 400 at speed 200 flies
    // for 2 seconds, on an arc as on a straight line.
    if (m_speed == 0) {
        m_speed = 1;
    }
    const float duration = m_distance / static_cast<float>(m_speed);
    ge::GEFiniteTimeAction* flight = nullptr;
    if (!m_bezier) {
        flight = ge::GEMoveTo::create(duration, m_targetPoint);
    } else {
        // The arc action takes offsets from the start, whereas the straight move takes the end
        // point itself.
        const ge::GEPoint d(m_targetPoint.x - getPositionX(), m_targetPoint.y - getPositionY());
        // The height of both control points above their ends, cut to a whole number: a distance of
        // 400 gives 252. On a level flight the curve then peaks at three quarters of that, 189.
        const float h = static_cast<float>(static_cast<int>(m_distance * 0.6315789f));
        ge::geBezierConfig arc;
        arc.endPosition = d;
        arc.controlPoint_1 = ge::GEPoint(0.0f, h);
        arc.controlPoint_2 = ge::GEPoint(d.x, d.y + h);
        flight = ge::GEBezierBy::create(duration, arc);
    }
    runAction(ge::GESequence::createWithTwoActions(
        flight, ge::GECallFunc::create(this, callfunc_selector(MagicBall::onArrive))));
}

void MagicBall::update(float dt) {
    if (m_arrived) {
        // An explode effect that never raises its event would keep the ball and its bullet for ever.
        m_explodeTime += dt;
        if (m_explodeTime >= kExplodeTimeout && m_listener != nullptr) {
            GK_LOG_ERROR(GK::stringFormat("magic ball explosion raised no event 1 in %.0f s; finished",
                                          static_cast<double>(kExplodeTimeout)),
                         "weapon.magicball");
            onExplodeEvent();
        }
        return;
    }
    // The target id is -1 until the launch sets it, so a ball waiting to be launched tests
    // nothing.
    if (m_targetId == -1 || m_listener == nullptr) {
        return;
    }
    // The fly effect is a child that can stand away from the ball's origin, so its offset is
    // added.
    const ge::GEPoint point(getPositionX() + m_flyObject->getPositionX(), getPositionY() + m_flyObject->getPositionY());
    if (m_listener->moved(point, m_targetId) == 1) {
        m_flyObject->stopAllActionsRecursive();
        // Also drops the queued onArrive, which would otherwise report an arrival and explode a
        // second time.
        stopAllActions();
        explode();
    }
}

void MagicBall::onArrive() {
    if (m_listener != nullptr) {
        m_listener->arrived(m_targetPoint);
    }
    explode();
}

void MagicBall::explode() {
    GK::Object::callTrigger(m_ballObjectId, "hit");
    m_explodeObject->setVisible(true);
    m_explodeObject->applyAction();
    // Switches update from the contact test to the explosion's timeout.
    m_arrived = true;
}

void MagicBall::cleanup() {
    if (MagicBallListener* listener = m_listener) {
        m_listener = nullptr;
        listener->finished();
    }
    ge::GENode::cleanup();
}

void MagicBall::onExplodeEvent() {
    if (m_listener == nullptr) {
        return;
    }
    // The listener may drop the last other reference; the ball lives to the end of this call.
    retain();
    // The removal below runs cleanup, which must find no listener or it would report the finish
    // again.
    MagicBallListener* listener = m_listener;
    m_listener = nullptr;
    listener->finished();
    removeFromParentAndCleanup(true);
    release();
}
