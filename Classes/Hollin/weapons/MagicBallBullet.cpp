/*
 * Launches one magic ball and turns its contact or landing into hits. Loading reads the keys,
 * builds the ball and keeps a reference to it; launch places it and sends it off, and the bullet
 * then waits for the ball's reports. The ball's finish deletes the bullet. The key reader and the
 * static touch and explodeAt work on a Bullet passed in, so the salvo bullet uses the same rules.
 */
#include "weapons/MagicBallBullet.h"

#include "DescriptionReader.h"
#include "Log.h"
#include "ObjectCD.h"
#include "StringUtils.h"
#include "TMDNode.h"
#include "world/FieldStage.h"
#include "world/GameObj.h"
#include "weapons/LoadedCopy.h"

#include <memory>
#include <vector>

bool MagicBallKeys::checkVision(const Bullet& bullet, const GK::DescriptionReader& reader, const char* kind) {
    if (bullet.getVision() != nullptr) {
        return true;
    }
    if (reader.isCD()) {
        GK_LOG_ERROR_FOR("init",
                         GK::stringFormat("%s【%s】load 【bullet_vision】must exist!", kind, bullet.getName().c_str()),
                         "game.bullet");
        return false;
    }
    // A node without a vision is logged and still loads; CD text is refused above.
    GK_LOG_ERROR_FOR("loadTMD", GK::stringFormat("%s【%s】load vision failed!", kind, bullet.getName().c_str()),
                     "game.bullet");
    return true;
}

bool MagicBallKeys::read(const GK::DescriptionReader& reader) {
    if (reader.isCD()) {
        int mode = 0;
        if (!reader.requireInt("bullet_speed", &speed) || !reader.requireInt("bullet_bezier_fly_mode", &mode) ||
            !reader.requireString("bullet_fly_file", flyFile) ||
            !reader.requireString("bullet_explode_file", explodeFile)) {
            return false;
        }
        // CD text holds the mode as a number, where anything but 0 means an arc; a node holds a
        // switch.
        bezier = mode != 0;
        flyFile = reader.resolvePath(flyFile);
        explodeFile = reader.resolvePath(explodeFile);
        return true;
    }
    return reader.requireInt("speed", &speed) && reader.requireSwitch("bezier_fly_mode", &bezier) &&
           reader.requireString("fly_file", flyFile) && reader.requireString("explode_file", explodeFile);
}

MagicBallBullet::~MagicBallBullet() {
    if (m_ball != nullptr) {
        // The listener is a member of this bullet, so a ball that lives on must not keep pointing
        // at it.
        m_ball->setListener(nullptr);
        releaseFlyer(m_ball);
    }
}

bool MagicBallBullet::loadBall(const GK::DescriptionReader& reader) {
    if (!MagicBallKeys::checkVision(*this, reader, "MagicBallBullet") || !m_keys.read(reader)) {
        return false;
    }
    return makeBall();
}

bool MagicBallBullet::copyLoaded(const Bullet& loaded) {
    const auto* same = loadedAs<MagicBallBullet>(loaded);
    if (same == nullptr || !Bullet::copyLoaded(loaded)) {
        return false;
    }
    m_keys = same->m_keys;
    // Only the keys are copied: every shot needs a ball of its own to place and fly.
    return makeBall();
}

bool MagicBallBullet::makeBall() {
    MagicBall* ball = MagicBall::create();
    if (!ball->init(m_keys.flyFile, m_keys.explodeFile, m_keys.speed, m_keys.bezier)) {
        // m_ball is still null here, so the destructor has nothing to give back after a failed
        // load.
        return false;
    }
    ball->retain();
    ball->setListener(&m_listener);
    m_ball = ball;
    return true;
}

bool MagicBallBullet::init(GK::ObjectCD* object) {
    return Bullet::init(object) && loadBall(GK::DescriptionReader(*object, "init"));
}

bool MagicBallBullet::loadTMD(GK::TMD::Node* node) {
    return Bullet::loadTMD(node) && loadBall(GK::DescriptionReader(*node, "loadTMD"));
}

void MagicBallBullet::launch() {
    LifeObj* owner = findLife(m_ownerId);
    LifeObj* target = findLife(m_targetId);
    if (owner == nullptr || target == nullptr || m_ball == nullptr) {
        // Nothing to fly at: the ball leaves the scene and the bullet goes, nothing is hit.
        if (m_ball != nullptr) {
            // Needed before the removal: its cleanup would otherwise report the finish, which
            // deletes this bullet, and the delete below would be a second one.
            m_ball->setListener(nullptr);
            m_ball->removeFromParentAndCleanup(true);
        }
        delete this;
        return;
    }
    // Position and target come before flyTo, which takes the distance from the ball's position.
    // The bullet stays alive after this, until the ball finishes.
    m_ball->setPosition(firePoint(owner));
    m_ball->setTargetId(m_targetId);
    m_ball->flyTo(wholeAimPoint(target));
}

int MagicBallBullet::touch(Bullet& bullet, const ge::GEPoint& point, int targetId) {
    LifeObj* target = findLife(targetId);
    if (target == nullptr || target->isDead()) {
        return 0;
    }
    const ge::GEPoint centre(target->getPositionX() + target->getBeAttackedOffsetX(),
                             target->getPositionY() + target->getBeAttackedOffsetY());
    // Contact means that the point lies within the target's radius around its offset centre. A
    // target this bullet may not hit is flown through.
    if (ge::ptDistance(point, centre) > target->getBeAttackedRadius() || !bullet.canHit(target)) {
        return 0;
    }
    if (bullet.isMultiHurt()) {
        // The area is centred on the target's position, not on the ball. If nobody is hit the
        // result is 0 and the ball flies on.
        return explodeAt(bullet, ge::GEPoint(target->getPositionX(), target->getPositionY()), true) ? 1 : 0;
    }
    bullet.hit(targetId);
    return 1;
}

// With all set, hits each unit in sight of the point's cell that the bullet can hit. Otherwise
// hits one: the first in the list whose radius covers the point, or failing that the nearest. True
// when something was hit.
bool MagicBallBullet::explodeAt(Bullet& bullet, const ge::GEPoint& point, bool all) {
    int cell = -1;
    FieldStage::cellIndexOf(point.x, point.y, &cell);
    // The list is ours: hits may query the grid again.
    const std::shared_ptr<const std::vector<int>> ids =
        FieldStage::idsInSight(cell, bullet.getVision(), bullet.getOwnerId());
    bool hitAny = false;
    int nearestId = -1;
    float nearest = 999999.0f;
    for (int id : *ids) {
        LifeObj* candidate = findLife(id);
        if (candidate == nullptr || !bullet.canHitId(id)) {
            continue;
        }
        if (all) {
            if (bullet.canHit(candidate)) {
                bullet.hit(id);
                hitAny = true;
            }
            continue;
        }
        const float distance = ge::ptDistance(ge::GEPoint(candidate->getPositionX(), candidate->getPositionY()), point);
        // Being covered beats being nearer. With one unit 30 away of radius 20 and a second 50
        // away of radius 60, the first is only noted as nearest and the second is hit.
        if (distance <= candidate->getBeAttackedRadius()) {
            // The ball landed on this one: it is the one hit.
            bullet.hit(id);
            return true;
        }
        // At equal distances the earlier unit in the list stays the nearest.
        if (distance < nearest) {
            nearest = distance;
            nearestId = id;
        }
    }
    // Reached without a direct landing: the nearest unit is hit however far it stands from the
    // point, as long as it was in the list.
    if (!all && nearestId >= 0) {
        bullet.hit(nearestId);
        return true;
    }
    return hitAny;
}

int MagicBallBullet::Listener::moved(const ge::GEPoint& point, int targetId) {
    return touch(*m_bullet, point, targetId);
}

int MagicBallBullet::Listener::arrived(const ge::GEPoint& point) {
    return explodeAt(*m_bullet, point, m_bullet->isMultiHurt()) ? 1 : 0;
}

void MagicBallBullet::Listener::finished() {
    // Destroys this listener too, as it is a member of the bullet. The ball has cleared its
    // pointer before the call and does not use it afterwards.
    delete m_bullet;
}
