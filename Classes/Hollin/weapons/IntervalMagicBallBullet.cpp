/*
 * Fires a fixed number of magic balls on a timer and outlives the last of them. Loading checks the
 * keys and effects and builds the salvo's node; the first launch locks the target and starts the
 * node's timer, whose ticks come back into launch for the later balls. Balls report to the shared
 * listener, which leaves the hits to MagicBallBullet's static functions. Two counters steer the
 * end: m_launched holds the balls made, m_remaining those not yet finished, and the bullet deletes
 * itself when the second reaches 0.
 */
#include "weapons/IntervalMagicBallBullet.h"

#include "DescriptionReader.h"
#include "ObjectCD.h"
#include "TMDNode.h"
#include "actions/GEActionInstant.h"
#include "base/GEArray.h"
#include "world/GameObj.h"
#include "weapons/LoadedCopy.h"
#include "weapons/MagicBallBullet.h"

// ---- RenderableNode ----

IntervalMagicBallBullet::RenderableNode*
IntervalMagicBallBullet::RenderableNode::create(IntervalMagicBallBullet* bullet, float interval) {
    auto* node = ge::finishCreate(new RenderableNode(), true);
    node->m_bullet = bullet;
    node->m_interval = interval;
    return node;
}

void IntervalMagicBallBullet::RenderableNode::fire(float) {
    if (m_bullet != nullptr) {
        m_bullet->launch();
    }
}

void IntervalMagicBallBullet::RenderableNode::cleanup() {
    if (IntervalMagicBallBullet* bullet = m_bullet) {
        // Cleared before the delete, so that the bullet's destructor, which calls detach, finds no
        // match there and does not queue an action on a node that is being cleaned up.
        m_bullet = nullptr;
        unschedule(schedule_selector(IntervalMagicBallBullet::RenderableNode::fire));
        delete bullet;
    }
    ge::GENode::cleanup();
}

void IntervalMagicBallBullet::RenderableNode::startFiring() {
    schedule(schedule_selector(IntervalMagicBallBullet::RenderableNode::fire), m_interval);
}

void IntervalMagicBallBullet::RenderableNode::detach(IntervalMagicBallBullet* bullet) {
    // No match means that cleanup has already let the bullet go, and there is nothing left to
    // stop.
    if (m_bullet != bullet) {
        return;
    }
    m_bullet = nullptr;
    unschedule(schedule_selector(IntervalMagicBallBullet::RenderableNode::fire));
    // The last ball may still be inside its own callback: the node leaves at its next step.
    if (getParent() != nullptr) {
        runAction(ge::GECallFunc::create(this, callfunc_selector(IntervalMagicBallBullet::RenderableNode::leave)));
    }
}

void IntervalMagicBallBullet::RenderableNode::leave() {
    removeFromParentAndCleanup(true);
}

// ---- IntervalMagicBallBullet ----

IntervalMagicBallBullet::~IntervalMagicBallBullet() {
    // Null when the load failed before makeNode. Balls still under the node point at m_listener, a
    // member of this bullet, so they must forget it before the memory goes.
    if (m_node != nullptr) {
        if (ge::GEArray* children = m_node->getChildren()) {
            for (unsigned int i = 0; i < children->count(); ++i) {
                if (auto* ball = dynamic_cast<MagicBall*>(children->objectAtIndex(i))) {
                    ball->setListener(nullptr);
                }
            }
        }
        m_node->detach(this);
        m_node->release();
    }
}

bool IntervalMagicBallBullet::loadSalvo(const GK::DescriptionReader& reader) {
    MagicBallKeys keys;
    if (!MagicBallKeys::checkVision(*this, reader, "IntervalMagicBallBullet") || !keys.read(reader)) {
        return false;
    }
    const bool cd = reader.isCD();
    if (!reader.requireInt(cd ? "bullet_cnt" : "cnt", &m_cnt) ||
        !reader.requireFloat(cd ? "bullet_interval" : "interval", &m_interval)) {
        return false;
    }
    // With a count of 0, launch would return at its first test and no ball would ever finish to
    // delete the bullet.
    if (m_cnt < 1) {
        reader.logError("a salvo needs at least one ball");
        return false;
    }
    m_speed = keys.speed;
    m_bezier = keys.bezier;
    m_flyFile = keys.flyFile;
    m_explodeFile = keys.explodeFile;
    // The effects are checked now, so that a salvo that cannot fly fails its load. The probe never
    // flies: it is cleaned up, or its scheduled update would keep it for the rest of the run.
    MagicBall* probe = MagicBall::create();
    const bool flies = probe->init(m_flyFile, m_explodeFile, m_speed, m_bezier);
    probe->cleanup();
    if (!flies) {
        return false;
    }
    makeNode();
    return true;
}

bool IntervalMagicBallBullet::copyLoaded(const Bullet& loaded) {
    const auto* same = loadedAs<IntervalMagicBallBullet>(loaded);
    if (same == nullptr || !Bullet::copyLoaded(loaded)) {
        return false;
    }
    m_speed = same->m_speed;
    m_bezier = same->m_bezier;
    m_flyFile = same->m_flyFile;
    m_explodeFile = same->m_explodeFile;
    m_cnt = same->m_cnt;
    m_interval = same->m_interval;
    // The copy gets its own node and fresh counters; the effects are not probed again, since the
    // loaded bullet passed that check.
    makeNode();
    return true;
}

void IntervalMagicBallBullet::makeNode() {
    // Counts balls not yet fired as well as those in flight, so an early ball that finishes
    // between two shots cannot end the salvo.
    m_remaining = m_cnt;
    m_node = RenderableNode::create(this, m_interval);
    m_node->retain();
}

bool IntervalMagicBallBullet::init(GK::ObjectCD* object) {
    return Bullet::init(object) && loadSalvo(GK::DescriptionReader(*object, "init"));
}

bool IntervalMagicBallBullet::loadTMD(GK::TMD::Node* node) {
    return Bullet::loadTMD(node) && loadSalvo(GK::DescriptionReader(*node, "loadTMD"));
}

MagicBall* IntervalMagicBallBullet::nextBall() {
    if (m_launched >= m_cnt || m_node == nullptr) {
        return nullptr;
    }
    // Counted before the ball loads, so that one that fails is already used up when launch works
    // out how many are still unmade.
    ++m_launched;
    MagicBall* ball = MagicBall::create();
    if (!ball->init(m_flyFile, m_explodeFile, m_speed, m_bezier)) {
        return nullptr;
    }
    ball->setListener(&m_listener);
    m_node->addChild(ball);
    return ball;
}

void IntervalMagicBallBullet::ballDone() {
    // May delete the bullet: a caller must not touch a member after this call.
    if (--m_remaining <= 0) {
        delete this;
    }
}

void IntervalMagicBallBullet::launch() {
    // The timer keeps ticking while the last balls fly; those ticks end here.
    if (m_launched >= m_cnt) {
        return;
    }
    MagicBall* ball = nextBall();
    LifeObj* owner = findLife(m_ownerId);
    bool ready = ball != nullptr && owner != nullptr;
    // True for the first shot alone. Later shots reuse the stored point without looking the target
    // up, so they still fly when it has gone; the owner is needed for each shot.
    if (ready && m_lockedTargetId < 0) {
        m_lockedTargetId = m_targetId;
        LifeObj* target = findLife(m_lockedTargetId);
        if (target == nullptr) {
            ready = false;
        } else {
            m_targetPoint = aimPoint(target);
            m_node->startFiring();
        }
    }
    if (!ready) {
        // A ball that cannot fly is dropped, and with it the rest of the salvo: the bullet goes once
        // no ball is in flight.
        if (ball != nullptr) {
            ball->setListener(nullptr);
            ball->removeFromParentAndCleanup(true);
        }
        // Takes off the balls never made, then ballDone takes off the failed one. With 5 balls and
        // the third failing while two fly, m_launched is 3: 5 - (5 - 3) = 3, then 2, the two in
        // flight. If the first fails, 5 - 4 = 1, then 0, and the bullet goes at once.
        m_remaining -= m_cnt - m_launched;
        m_launched = m_cnt;
        ballDone();
        return;
    }
    // The position must be set before flyTo, which measures the flight from it.
    ball->setPosition(firePoint(owner));
    ball->setTargetId(m_lockedTargetId);
    ball->flyTo(m_targetPoint);
}

int IntervalMagicBallBullet::Listener::moved(const ge::GEPoint& point, int targetId) {
    return MagicBallBullet::touch(*m_bullet, point, targetId);
}

int IntervalMagicBallBullet::Listener::arrived(const ge::GEPoint& point) {
    return MagicBallBullet::explodeAt(*m_bullet, point, m_bullet->isMultiHurt()) ? 1 : 0;
}

void IntervalMagicBallBullet::Listener::finished() {
    m_bullet->ballDone();
}
