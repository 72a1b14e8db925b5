/*
 * Bullets that fly as arrows, one with a single arrow and one with a volley in a shared container.
 * Loading reads the config, cuts the sheet and makes the arrows at once; a copy of a loaded bullet
 * takes over config and sheet and makes only its own arrows. launch() places and shoots them, and
 * from then on their reports drive the bullet through its listener: a report applies the hit, then
 * deletes the bullet or, in a volley, counts down to the last arrow.
 */
#include "weapons/BowBullets.h"

#include "DescriptionReader.h"
#include "ObjectCD.h"
#include "TMDNode.h"
#include "world/FieldStage.h"
#include "world/GameObj.h"
#include "world/GridCell.h"
#include "nodes/GEDirector.h"
#include "weapons/LoadedCopy.h"

#include <cmath>
#include <cstdlib>

namespace {

// The arrow keys of either form, in their order; the volley's two keys come between speed and hit
// ratio. Images in CD text resolve against the file's folder.
bool readArrowConfig(const GK::DescriptionReader& reader, ArrowConfig& config, int* fallingRadius, int* count) {
    // CD text puts bullet_ before each key, so speed is bullet_speed there. fallingRadius and
    // count are passed both or neither, as only the first is tested for null. After a false return
    // config may be partly filled.
    const bool cd = reader.isCD();
    auto key = [cd](const char* name) { return std::string(cd ? "bullet_" : "") + name; };
    if (!reader.requireString(key("image").c_str(), config.image) ||
        !reader.requireInt(key("frame_width").c_str(), &config.frameWidth) ||
        !reader.requireInt(key("frame_height").c_str(), &config.frameHeight) ||
        !reader.requireInt(key("directions").c_str(), &config.directions) ||
        !reader.requireInt(key("fly_frames").c_str(), &config.flyFrames) ||
        !reader.requireInt(key("shake_frames").c_str(), &config.shakeFrames) ||
        !reader.requireFloat(key("shake_duration").c_str(), &config.shakeDuration) ||
        !reader.requireInt(key("speed").c_str(), &config.speed)) {
        return false;
    }
    if (fallingRadius != nullptr && (!reader.requireInt(key("falling_radius").c_str(), fallingRadius) ||
                                     !reader.requireInt(cd ? "bullet_cnt" : "cnt", count))) {
        return false;
    }
    if (!reader.requireInt(key("hit_radio").c_str(), &config.hitRatio)) {
        return false;
    }
    if (cd) {
        config.image = reader.resolvePath(config.image);
    }
    return true;
}

// The target when the tip lies within its hit circle.
LifeObj* touched(const ge::GEPoint& tip, int targetId) {
    LifeObj* target = Bullet::findLife(targetId);
    if (target == nullptr || target->isDead()) {
        return nullptr;
    }
    // The circle lies around the unit's offset point as it stands now, so a target that has left
    // the aim point can still be touched on the way. The rim counts: with radius 20, a tip 20 away
    // touches.
    const ge::GEPoint centre(target->getPositionX() + target->getBeAttackedOffsetX(),
                             target->getPositionY() + target->getBeAttackedOffsetY());
    return ge::ptDistance(tip, centre) <= target->getBeAttackedRadius() ? target : nullptr;
}

void takeOff(ge::GENode* node) {
    if (node != nullptr) {
        node->removeFromParentAndCleanup(true);
    }
}

} // namespace

// ---- BowBullet ----

BowBullet::~BowBullet() {
    if (m_arrow != nullptr) {
        // The arrow can outlive the bullet, shaking in the ground after a miss, while its listener
        // is a member of the bullet; so it is unhooked first.
        m_arrow->setListener(nullptr);
        releaseFlyer(m_arrow);
    }
}

bool BowBullet::makeArrow() {
    Arrow* arrow = Arrow::create();
    if (!arrow->init(m_config, m_sheet)) {
        return false;
    }
    arrow->retain();
    arrow->setListener(&m_listener);
    m_arrow = arrow;
    return true;
}

bool BowBullet::loadArrow(const GK::DescriptionReader& reader) {
    if (!readArrowConfig(reader, m_config, nullptr, nullptr)) {
        return false;
    }
    // Numbers the arrow cannot fly with give a null sheet without a log; makeArrow() then logs and
    // refuses them.
    m_sheet = ArrowSheet::cut(m_config);
    return makeArrow();
}

bool BowBullet::copyLoaded(const Bullet& loaded) {
    const auto* same = loadedAs<BowBullet>(loaded);
    if (same == nullptr || !Bullet::copyLoaded(loaded)) {
        return false;
    }
    // The cut is shared, so the copy reads no description and cuts nothing, but makeArrow() gives
    // it its own arrow with its own roll to hit.
    m_config = same->m_config;
    m_sheet = same->m_sheet;
    return makeArrow();
}

bool BowBullet::init(GK::ObjectCD* object) {
    return Bullet::init(object) && loadArrow(GK::DescriptionReader(*object, "init"));
}

bool BowBullet::loadTMD(GK::TMD::Node* node) {
    return Bullet::loadTMD(node) && loadArrow(GK::DescriptionReader(*node, "loadTMD"));
}

void BowBullet::launch() {
    LifeObj* owner = findLife(m_ownerId);
    LifeObj* target = findLife(m_targetId);
    // An arrow taken off before its shot does not report abandoned(), so the bullet is deleted
    // only once, here.
    if (owner == nullptr || target == nullptr || m_arrow == nullptr) {
        takeOff(m_arrow);
        delete this;
        return;
    }
    // The arrow measures its row, distance and arc from its position, so the position is set
    // before the shot.
    m_startPoint = firePoint(owner);
    m_aimPoint = aimPoint(target);
    m_arrow->setPosition(m_startPoint);
    // The arrow may report, and this bullet go, within the shot.
    m_arrow->shoot(m_targetId, m_aimPoint);
}

int BowBullet::ArrowListener::moved(const ge::GEPoint& tip, int targetId, bool willHit) {
    LifeObj* target = touched(tip, targetId);
    if (target == nullptr) {
        return 0;
    }
    // Touching the target ends the flight even when the roll or canHit() says no; the bullet then
    // goes without a hit.
    if (willHit && m_bullet->canHit(target)) {
        m_bullet->hit(target->getId());
    }
    // The listener is part of the bullet and goes with it, so nothing of either may be used after
    // this line.
    delete m_bullet;
    return 1;
}

int BowBullet::ArrowListener::arrived(int targetId, const ge::GEPoint& point) {
    // Worked out before the bullet goes. With 0 the arrow stays shaking in the ground without its
    // bullet.
    const bool hit = m_bullet->isMultiHurt() ? m_bullet->hitArea(point) : m_bullet->tryHit(targetId);
    delete m_bullet;
    return hit ? 1 : 0;
}

void BowBullet::ArrowListener::abandoned() {
    delete m_bullet;
}

// ---- MultiBowBullet ----

MultiBowBullet::~MultiBowBullet() {
    for (Arrow* arrow : m_arrows) {
        // Cleared on every arrow before the container goes, so that none of them reports to a
        // bullet in its destructor.
        arrow->setListener(nullptr);
        arrow->release();
    }
    if (m_container != nullptr) {
        releaseFlyer(m_container); // and with it the arrows still in it
    }
}

bool MultiBowBullet::makeArrows() {
    // One report is awaited from each arrow; arrowDone() counts them down.
    m_remaining = m_count;
    m_container = ge::GENode::create();
    m_container->retain();
    for (int i = 0; i < m_count; ++i) {
        Arrow* arrow = Arrow::create();
        if (!arrow->init(m_config, m_sheet)) {
            return false;
        }
        arrow->retain();
        arrow->setListener(&m_listener);
        m_arrows.push_back(arrow);
        m_container->addChild(arrow);
    }
    return true;
}

bool MultiBowBullet::loadVolley(const GK::DescriptionReader& reader) {
    if (!readArrowConfig(reader, m_config, &m_fallingRadius, &m_count)) {
        return false;
    }
    if (m_count < 1) {
        reader.logError("a volley needs at least one arrow");
        return false;
    }
    m_sheet = ArrowSheet::cut(m_config);
    return makeArrows();
}

bool MultiBowBullet::copyLoaded(const Bullet& loaded) {
    const auto* same = loadedAs<MultiBowBullet>(loaded);
    if (same == nullptr || !Bullet::copyLoaded(loaded)) {
        return false;
    }
    m_config = same->m_config;
    m_sheet = same->m_sheet;
    m_fallingRadius = same->m_fallingRadius;
    // Copied before makeArrows(), which makes this many arrows.
    m_count = same->m_count;
    return makeArrows();
}

bool MultiBowBullet::init(GK::ObjectCD* object) {
    return Bullet::init(object) && loadVolley(GK::DescriptionReader(*object, "init"));
}

bool MultiBowBullet::loadTMD(GK::TMD::Node* node) {
    return Bullet::loadTMD(node) && loadVolley(GK::DescriptionReader(*node, "loadTMD"));
}

void MultiBowBullet::launch() {
    GameObj* owner = m_ownerId >= 0 ? GameObjManager::getInstance()->find(m_ownerId) : nullptr;
    GameObj* target = m_targetId >= 0 ? GameObjManager::getInstance()->find(m_targetId) : nullptr;
    if (owner == nullptr || target == nullptr || m_arrows.empty()) {
        takeOff(m_container);
        delete this;
        return;
    }
    const int tx = static_cast<int>(target->getPositionX());
    const int ty = static_cast<int>(target->getPositionY());
    const ge::GEPoint from(owner->getPositionX(), owner->getPositionY());
    for (Arrow* arrow : m_arrows) {
        arrow->setPosition(from);
    }
    const ge::GESize window = ge::GEDirector::sharedDirector()->getWinSize();
    FieldStage* field = FieldStage::current();
    // A copy: the last report deletes this bullet, possibly within a shot.
    const std::vector<Arrow*> arrows = m_arrows;
    const int targetId = m_targetId;
    const float radius = static_cast<float>(m_fallingRadius);
    arrows[0]->shoot(targetId, ge::GEPoint(static_cast<float>(tx), static_cast<float>(ty)));
    for (size_t i = 1; i < arrows.size(); ++i) {
        arrows[i]->setPosition(from);
        const float u1 = static_cast<float>(std::rand() / (RAND_MAX + 1.0));
        const float u2 = static_cast<float>(std::rand() / (RAND_MAX + 1.0));
        // The other arrows scatter over a square around the target, held inside the window: with
        // tx 300, radius 40 and u1 0.25, x is 260 + 20 = 280.
        int x = static_cast<int>((static_cast<float>(tx) - radius) + 2.0f * radius * u1);
        int y = static_cast<int>((static_cast<float>(ty) - radius) + 2.0f * radius * u2);
        x = x < 0 ? 0 : (static_cast<float>(x) > window.width ? static_cast<int>(window.width) : x);
        y = y < 0 ? 0 : (static_cast<float>(y) > window.height ? static_cast<int>(window.height) : y);
        int cell = -1;
        FieldStage::cellIndexOf(static_cast<float>(x), static_cast<float>(y), &cell);
        const GridCell* ids = field != nullptr ? field->getCell(cell) : nullptr;
        LifeObj* struck = nullptr;
        if (ids != nullptr) {
            for (int id : *ids) {
                LifeObj* candidate = findLife(id);
                // The first unit of the cell that can be hit draws the arrow to itself. The bullet
                // still exists here, even if earlier arrows have reported, because this unshot
                // arrow counts in m_remaining.
                if (candidate != nullptr && canHit(candidate)) {
                    struck = candidate;
                    break;
                }
            }
        }
        if (struck != nullptr) {
            arrows[i]->shoot(struck->getId(), aimPoint(struck));
        } else {
            // With target -1 the arrow makes no contact test on its way, but its arrival still
            // reports, so the count comes out and an area hit can happen at the point.
            arrows[i]->shoot(-1, ge::GEPoint(static_cast<float>(x), static_cast<float>(y)));
        }
    }
}

void MultiBowBullet::arrowDone() {
    // Called once per arrow, on contact, arrival or abandonment: a volley of 3 goes 2, 1, 0 and is
    // deleted at 0. Callers therefore use the bullet for the last time with this call.
    if (--m_remaining <= 0) {
        delete this;
    }
}

int MultiBowBullet::ArrowListener::moved(const ge::GEPoint& tip, int targetId, bool willHit) {
    LifeObj* target = touched(tip, targetId);
    if (target == nullptr) {
        return 0;
    }
    if (willHit && m_bullet->canHit(target)) {
        m_bullet->hit(target->getId());
    }
    m_bullet->arrowDone();
    return 1;
}

int MultiBowBullet::ArrowListener::arrived(int targetId, const ge::GEPoint& point) {
    const bool hit = m_bullet->isMultiHurt() ? m_bullet->hitArea(point) : m_bullet->tryHit(targetId);
    m_bullet->arrowDone();
    return hit ? 1 : 0;
}

void MultiBowBullet::ArrowListener::abandoned() {
    // When the battle ends under a volley, each arrow still in flight counts down here, so the
    // bullet goes with the last one instead of waiting for reports that never come.
    m_bullet->arrowDone();
}
