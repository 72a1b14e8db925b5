/*
 * Carries a hit on a homing arrow: loading builds the arrow and makes the bullet its listener,
 * launch places and aims it, and the arrow's callbacks then steer it, deal the damage and delete
 * the bullet. Once launch succeeds, the bullet's life hangs on those callbacks, as arrived and
 * abandoned both delete it. The listener is a member of the bullet, so it must be detached
 * wherever the bullet goes first.
 */
#include "weapons/SeekerArrowBullet.h"

#include "DescriptionReader.h"
#include "ObjectCD.h"
#include "TMDNode.h"
#include "world/FieldStage.h"
#include "world/GameObj.h"
#include "world/GridCell.h"
#include "weapons/LoadedCopy.h"

#include <vector>

SeekerArrowBullet::~SeekerArrowBullet() {
    // Detached before the reference is given up, so the arrow cannot call into a bullet that no
    // longer exists.
    if (m_arrow != nullptr) {
        m_arrow->setListener(nullptr);
        releaseFlyer(m_arrow);
    }
}

bool SeekerArrowBullet::loadArrow(const GK::DescriptionReader& reader) {
    if (!reader.requireString("file", m_file) || !reader.requireFloat("speed", &m_speed)) {
        return false;
    }
    if (reader.isCD()) {
        m_file = reader.resolvePath(m_file);
    }
    return makeArrow();
}

bool SeekerArrowBullet::copyLoaded(const Bullet& loaded) {
    const auto* same = loadedAs<SeekerArrowBullet>(loaded);
    if (same == nullptr || !Bullet::copyLoaded(loaded)) {
        return false;
    }
    m_file = same->m_file;
    m_speed = same->m_speed;
    return makeArrow();
}

bool SeekerArrowBullet::makeArrow() {
    SeekerArrow* arrow = SeekerArrow::create();
    // m_arrow is set only after a successful init; after a failed one it stays null, which launch
    // and the destructor both check.
    if (!arrow->init(SeekerArrowConfig{m_file, m_speed})) {
        return false;
    }
    arrow->retain();
    arrow->setListener(&m_listener);
    m_arrow = arrow;
    return true;
}

bool SeekerArrowBullet::init(GK::ObjectCD* object) {
    return Bullet::init(object) && loadArrow(GK::DescriptionReader(*object, "init"));
}

bool SeekerArrowBullet::loadTMD(GK::TMD::Node* node) {
    return Bullet::loadTMD(node) && loadArrow(GK::DescriptionReader(*node, "loadTMD"));
}

void SeekerArrowBullet::launch() {
    LifeObj* owner = findLife(m_ownerId);
    LifeObj* target = findLife(m_targetId);
    if (owner == nullptr || target == nullptr || m_arrow == nullptr) {
        // Nothing to seek: the arrow leaves the scene and the bullet goes, nothing is hit.
        if (m_arrow != nullptr) {
            // With the listener still set, the arrow's cleanup would call abandoned and delete the
            // bullet, and the delete below would be a second one.
            m_arrow->setListener(nullptr);
            m_arrow->removeFromParentAndCleanup(true);
        }
        delete this;
        return;
    }
    m_arrow->setPosition(firePoint(owner));
    m_arrow->setTargetId(m_targetId);
    m_arrow->setTargetPoint(wholeAimPoint(target));
}

// On false the point is left alone, so the arrow flies on to where the target was last seen.
bool SeekerArrowBullet::SeekerArrowBulletListener::updateTargetPoint(int targetId, ge::GEPoint& point) {
    LifeObj* target = findLife(targetId);
    if (target == nullptr || target->isDead()) {
        return false;
    }
    point = aimPoint(target);
    return true;
}

void SeekerArrowBullet::SeekerArrowBulletListener::arrived(ge::GEPoint point, int targetId) {
    LifeObj* target = findLife(targetId);
    // A living target that this bullet may not hit also falls through to the search around the
    // point.
    if (target != nullptr && !target->isDead() && !m_bullet->isMultiHurt() && m_bullet->canHitId(targetId)) {
        m_bullet->hit(targetId);
    } else {
        m_bullet->hitCell(point);
    }
    delete m_bullet;
}

void SeekerArrowBullet::SeekerArrowBulletListener::abandoned() {
    delete m_bullet;
}

void SeekerArrowBullet::hitCell(const ge::GEPoint& point) {
    FieldStage* field = FieldStage::current();
    int cell = -1;
    FieldStage::cellIndexOf(point.x, point.y, &cell);
    const GridCell* filed = field != nullptr ? field->getCell(cell) : nullptr;
    if (filed == nullptr) {
        return;
    }
    // A copy: a hit may kill and refile objects.
    const std::vector<int> ids(filed->begin(), filed->end());
    for (int id : ids) {
        LifeObj* unit = findLife(id);
        if (unit == nullptr || unit->isDead()) {
            continue;
        }
        // The edge counts: a unit with radius 20 is hit at a distance of exactly 20.
        const float distance = ge::ptDistance(ge::GEPoint(unit->getPositionX(), unit->getPositionY()), point);
        if (distance <= unit->getBeAttackedRadius() && canHitId(id)) {
            hit(id);
            if (!m_multiHurt) {
                return;
            }
        }
    }
}
