/*
 * Resolves a lightning strike in a single call. Loading reads the bolt's file and width factor and
 * builds the view, of which the bullet holds one reference. Launch looks up both units, lays the
 * view between them, starts its actions, applies the hit and deletes the bullet, so a caller must
 * not use the bullet after launch. The view lives on through the scene's own reference.
 */
#include "weapons/LightningBullet.h"

#include "DescriptionReader.h"
#include "Log.h"
#include "Object.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "TMDNode.h"
#include "world/GameObj.h"
#include "weapons/LoadedCopy.h"

#include <cmath>

LightningBullet::~LightningBullet() {
    if (m_view != nullptr) {
        m_view->release();
    }
}

ge::GENode* LightningBullet::getNode() {
    return m_view;
}

bool LightningBullet::loadBolt(const GK::DescriptionReader& reader) {
    const bool cd = reader.isCD();
    if (m_vision == nullptr) {
        if (cd) {
            GK_LOG_ERROR_FOR("init",
                             GK::stringFormat("LightningBullet【%s】load 【bullet_vision】must exist!", m_name.c_str()),
                             "game.bullet");
            return false;
        }
        // A node without a vision is only logged and the load goes on, while CD text fails above.
        GK_LOG_ERROR_FOR("loadTMD", GK::stringFormat("LightningBullet【%s】load vision failed!", m_name.c_str()),
                         "game.bullet");
    }
    if (!reader.requireString(cd ? "lightning" : "file", m_file)) {
        return false;
    }
    // Paths in CD text are resolved through the reader; a node's path is used as read.
    if (cd) {
        m_file = reader.resolvePath(m_file);
    }
    if (!makeView()) {
        return false;
    }
    if (!reader.requireFloat(cd ? "lightning_width_factor" : "width_factor", &m_widthFactor)) {
        return false;
    }
    // The bolt's length is divided by the factor.
    if (m_widthFactor <= 0.0f) {
        reader.logError(
            GK::stringFormat("lightning width factor %g must be above 0", static_cast<double>(m_widthFactor)));
        return false;
    }
    return true;
}

bool LightningBullet::makeView() {
    GK::Object* view = GK::createObjectFromFile(m_file.c_str(), 1);
    if (view == nullptr) {
        return false;
    }
    // This reference is given back in the destructor, also when a later key fails the load.
    view->retain();
    m_view = view;
    return true;
}

bool LightningBullet::copyLoaded(const Bullet& loaded) {
    const auto* same = loadedAs<LightningBullet>(loaded);
    if (same == nullptr || !Bullet::copyLoaded(loaded)) {
        return false;
    }
    m_file = same->m_file;
    m_widthFactor = same->m_widthFactor;
    // Each copy builds its own view, because launch places, stretches and turns it for one shot.
    return makeView();
}

bool LightningBullet::init(GK::ObjectCD* object) {
    return Bullet::init(object) && loadBolt(GK::DescriptionReader(*object, "init"));
}

bool LightningBullet::loadTMD(GK::TMD::Node* node) {
    return Bullet::loadTMD(node) && loadBolt(GK::DescriptionReader(*node, "loadTMD"));
}

float LightningBullet::boltAngle(const ge::GEPoint& start, const ge::GEPoint& end) {
    const double dx = static_cast<double>(end.x) - static_cast<double>(start.x);
    const double dy = static_cast<double>(end.y) - static_cast<double>(start.y);
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0) {
        return 0.0f;
    }
    // The absolute dy gives the angle from the vertical, 0 to 90; the tests below put it in the
    // right quadrant. From (0, 0), the point (10, 10) gives 45 and (-10, 10) gives -45; (10, -10)
    // gives 180 - 45 = 135 and (-10, -10) gives 180 + 45 = 225.
    double angle = std::acos(std::fabs(dy) / length) / 3.1415926 * 180.0;
    if (end.x < start.x) {
        angle = -angle;
    }
    if (end.y < start.y) {
        angle = 180.0 - angle;
    }
    return static_cast<float>(angle);
}

void LightningBullet::launch() {
    LifeObj* owner = findLife(m_ownerId);
    LifeObj* target = findLife(m_targetId);
    if (owner == nullptr || target == nullptr || m_view == nullptr) {
        // Nothing to strike: the bolt leaves the scene unshaped, nothing is hit.
        if (m_view != nullptr) {
            // Only takes the view off the scene; the bullet's own reference goes with the delete
            // below.
            m_view->removeFromParentAndCleanup(true);
        }
        delete this;
        return;
    }
    const ge::GEPoint start = firePoint(owner);
    const ge::GEPoint end = aimPoint(target);
    const float length = ge::ptDistance(start, end);
    m_view->setPosition(start);
    // A bolt of length 0 keeps its shape (no division by zero) but still strikes.
    if (length > 0.0f) {
        // A length of 300 with a factor of 150 gives a scale of 2. Only the length is stretched,
        // the bolt's width stays.
        m_view->setScaleY(length / m_widthFactor);
        m_view->setRotation(boltAngle(start, end));
    }
    m_view->applyAction();
    if (m_multiHurt) {
        if (!target->isDead()) {
            // The area is centred on the target's position, not on the head where the bolt ends. A
            // dead target gives no area hit at all.
            hitArea(ge::GEPoint(target->getPositionX(), target->getPositionY()));
        }
    } else {
        tryHit(m_targetId);
    }
    delete this;
}
