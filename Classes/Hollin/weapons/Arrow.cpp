/*
 * Cuts arrow sheets into animations that arrows share, and flies single arrows with them. An arrow
 * takes its sheet and rolls its hit in init(); shoot() then picks the row and sends the sprite
 * along an arc while the node stays at the start, so the node must be placed before. From there
 * update() and the flight's end ask the listener whether something was hit, and the arrow vanishes
 * or first shakes in the ground. m_done marks an arrow that has made its report.
 */
#include "weapons/Arrow.h"

#include "Log.h"
#include "Sprite.h"
#include "StringUtils.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionInstant.h"
#include "actions/GEActionMotion.h"
#include "actions/GEAnimate.h"
#include "base/GEArray.h"
#include "nodes/GEAnimation.h"
#include "nodes/GEAnimationCache.h"
#include "nodes/GESprite.h"
#include "nodes/GESpriteFrame.h"
#include "render/GETextureCache.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// Whether a cached animation holds `count` frames of width x height cut from the texture.
bool cutFrom(ge::GEAnimation* animation, ge::GETexture2D* texture, int count, float width, float height) {
    ge::GEArray* frames = animation != nullptr ? animation->getFrames() : nullptr;
    if (frames == nullptr || frames->count() != static_cast<unsigned int>(count)) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    // The first frame stands for the rest, since cut() makes all frames of an animation from one
    // texture at one size. A sheet held in another texture object fails here, and its row is cut
    // anew.
    ge::GESpriteFrame* frame = static_cast<ge::GEAnimationFrame*>(frames->objectAtIndex(0))->getSpriteFrame();
    return frame != nullptr && frame->getTexture() == texture && frame->getRect().size.width == width &&
           frame->getRect().size.height == height;
}

} // namespace

Arrow* Arrow::create() {
    return ge::finishCreate(new Arrow(), true);
}

Arrow::~Arrow() {
    m_listener = nullptr;
    if (m_sprite != nullptr) {
        m_sprite->stopAllActions();
    }
    stopAllActions();
}

std::string Arrow::animationName(const std::string& image, const char* kind, int row) {
    // Keyed by sheet too: arrows of different sheets never pick up each other's frames.
    return GK::stringFormat("arrow_%s_%d|%s", kind, row, image.c_str());
}

int Arrow::controlHeight(float distance) {
    return static_cast<int>(distance * 0.6315789f);
}

// Turns the movement into an angle, then looks for the sector that holds it. With 8 directions a
// sector is 45 degrees: a flight straight to the right is at 90, sector 2 (45 to 90) takes it, and
// the row is 8 - 2 = 6.
int Arrow::directionIndex(const ge::GEPoint& from, const ge::GEPoint& to, int directions) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    if (std::fabs(dx) <= 0.0001f && std::fabs(dy) <= 0.0001f) {
        return -1;
    }
    float angle = 0.0f;
    if (std::fabs(dy) > 0.0001f) {
        // atan covers only -90 to 90 degrees, so the signs place the angle in the full circle: dx
        // -10, dy 10 gives -45, then 315; dx -10, dy -10 gives 45, then 225.
        angle = std::atan(dx / dy) * 57.29578f;
        if (dy < 0.0f) {
            angle += 180.0f;
        } else if (dx < 0.0f) {
            angle += 360.0f;
        }
    } else {
        angle = dx > 0.0f ? 90.0f : 270.0f;
    }
    if (angle < 0.0f || angle > 360.0f) {
        angle = 0.0f;
    }
    const float step = 360.0f / static_cast<float>(directions);
    for (int i = 1; i <= directions; ++i) {
        // Both ends belong to a sector, so an angle on a border goes to the lower one, found
        // first: with 8 directions, 45 is still sector 1, row 7.
        if (step * static_cast<float>(i - 1) <= angle && angle <= step * static_cast<float>(i)) {
            return directions - i;
        }
    }
    return directions - 1;
}

ArrowSheet::~ArrowSheet() {
    if (m_first != nullptr) {
        m_first->release();
    }
    for (ge::GEAnimation* animation : m_fly) {
        animation->release();
    }
    for (ge::GEAnimation* animation : m_shake) {
        animation->release();
    }
}

ge::GEAnimation* ArrowSheet::fly(int row) const {
    return row >= 0 && row < static_cast<int>(m_fly.size()) ? m_fly[static_cast<size_t>(row)] : nullptr;
}

ge::GEAnimation* ArrowSheet::shake(int row) const {
    return row >= 0 && row < static_cast<int>(m_shake.size()) ? m_shake[static_cast<size_t>(row)] : nullptr;
}

std::shared_ptr<const ArrowSheet> ArrowSheet::cut(const ArrowConfig& config) {
    if (config.image.empty() || config.frameWidth < 1 || config.frameHeight < 1 || config.directions < 1 ||
        config.flyFrames < 1 || config.shakeFrames < 0 || config.speed < 1) {
        return nullptr;
    }
    ge::GETexture2D* texture = ge::GETextureCache::sharedTextureCache()->addImage(config.image.c_str());
    if (texture == nullptr) {
        return nullptr;
    }
    const float width = static_cast<float>(config.frameWidth);
    const float height = static_cast<float>(config.frameHeight);
    auto frameAt = [&](int column, int row) {
        return ge::GESpriteFrame::create(
            texture, ge::GERect(static_cast<float>(column) * width, static_cast<float>(row) * height, width, height));
    };
    std::shared_ptr<ArrowSheet> sheet(new ArrowSheet());
    sheet->m_first = frameAt(0, 0);
    // The sheet holds its own references, here and on the animations below, so replacing a cache
    // entry does not take them from arrows in flight.
    sheet->m_first->retain();
    // The rows are cut once per sheet and shared by every arrow of it; a sheet cut another way (or
    // loaded again) is cut anew.
    ge::GEAnimationCache* cache = ge::GEAnimationCache::sharedAnimationCache();
    for (int row = 0; row < config.directions; ++row) {
        const std::string flyName = Arrow::animationName(config.image, "fly", row);
        ge::GEAnimation* fly = cache->animationByName(flyName);
        if (!cutFrom(fly, texture, config.flyFrames, width, height)) {
            ge::GEArray* frames = ge::GEArray::createWithCapacity(static_cast<unsigned int>(config.flyFrames));
            for (int column = 0; column < config.flyFrames; ++column) {
                frames->addObject(frameAt(column, row));
            }
            // The delay is the time of one point of flight spread over the frames: 4 frames at
            // speed 200 give 1/800 s. cutFrom() does not compare speeds, so a reused cut may carry
            // another delay; startFlight() sets each arrow's real pace.
            fly = ge::GEAnimation::createWithSpriteFrames(frames,
                                                          1.0f / static_cast<float>(config.flyFrames * config.speed));
            cache->addAnimation(fly, flyName);
        }
        fly->retain();
        sheet->m_fly.push_back(fly);
        const std::string shakeName = Arrow::animationName(config.image, "delay", row);
        ge::GEAnimation* shake = cache->animationByName(shakeName);
        if (!cutFrom(shake, texture, config.shakeFrames, width, height)) {
            ge::GEArray* frames = ge::GEArray::createWithCapacity(static_cast<unsigned int>(config.shakeFrames));
            for (int column = config.flyFrames; column < config.flyFrames + config.shakeFrames; ++column) {
                frames->addObject(frameAt(column, row));
            }
            shake = ge::GEAnimation::createWithSpriteFrames(frames, 0.1f);
            cache->addAnimation(shake, shakeName);
        }
        shake->retain();
        sheet->m_shake.push_back(shake);
    }
    return sheet;
}

bool Arrow::checkConfig(const ArrowConfig& config) {
    if (config.speed < 1) {
        GK_LOG_ERROR(GK::stringFormat("arrow speed %d of %s refused", config.speed, config.image.c_str()),
                     "game.bullet");
        return false;
    }
    if (config.frameWidth < 1 || config.frameHeight < 1 || config.directions < 1 || config.flyFrames < 1 ||
        config.shakeFrames < 0) {
        GK_LOG_ERROR(GK::stringFormat("arrow sheet %s has no frames", config.image.c_str()), "game.bullet");
        return false;
    }
    return true;
}

bool Arrow::init(const ArrowConfig& config) {
    return checkConfig(config) && init(config, ArrowSheet::cut(config));
}

bool Arrow::init(const ArrowConfig& config, std::shared_ptr<const ArrowSheet> sheet) {
    if (!checkConfig(config)) {
        return false;
    }
    // The early returns from here on leave m_sprite and m_sheet both null and update()
    // unscheduled. startFlight() relies on the pair: where there is a sprite, there is a sheet.
    if (config.image.empty()) {
        return true;
    }
    m_speed = config.speed;
    m_shakeDuration = config.shakeDuration;
    m_flyFrames = config.flyFrames;
    if (sheet == nullptr) {
        return true;
    }
    m_sprite = GK::createCoreSprite("");
    if (m_sprite == nullptr) {
        return true;
    }
    m_sprite->setDisplayFrame(sheet->firstFrame());
    m_sprite->setPosition(0.0f, 0.0f);
    addChild(m_sprite);
    m_directions = config.directions;
    m_sheet = std::move(sheet);
    // The roll is 1 to 100: a ratio of 30 succeeds on 1 to 30, 0 never and 100 always. It is made
    // once, so every contact test gets the same answer.
    m_willHit = std::rand() % 100 + 1 <= config.hitRatio;
    scheduleUpdate();
    return true;
}

void Arrow::shoot(int targetId, const ge::GEPoint& targetPoint) {
    m_shot = true;
    m_targetId = targetId;
    m_targetPoint = targetPoint;
    const ge::GEPoint from = getPosition();
    m_directionRow = directionIndex(from, targetPoint, m_directions);
    m_distance = ge::ptDistance(targetPoint, from);
    startFlight(m_directionRow);
}

void Arrow::startFlight(int row) {
    setVisible(true);
    if (m_sprite == nullptr) {
        // Nothing to fly: the arrow arrives at once, so that its bullet still finishes.
        m_done = true;
        if (m_listener != nullptr) {
            m_listener->arrived(m_targetId, m_targetPoint);
        }
        vanish();
        return;
    }
    // Aimed at the point it leaves from (no direction), or without the flight's frames: the flight ends
    // where it begins, as a flight's end would, so that its bullet finishes and the arrow goes.
    ge::GEAnimation* cut = m_sheet->fly(row);
    if (cut == nullptr) {
        onFlightEnd();
        return;
    }
    m_sprite->stopAllActions();
    // The shared cut stays as it is: this flight plays its frames at its own pace, whatever other
    // arrows of the sheet are doing.
    ge::GEAnimation* animation =
        ge::GEAnimation::createWithStepsOf(cut, m_distance / static_cast<float>(m_speed * m_flyFrames));
    // The frames together last as long as the flight: 400 points at speed 200 with 4 frames make
    // 400 / 800 = 0.5 s a frame, 2 s in all, as 400 / 200.
    m_sprite->runAction(ge::GEAnimate::create(animation));
    m_sprite->setPosition(0.0f, 0.0f);
    // The arc is relative to the node, with its control points straight above both ends. For a
    // target 300 points to the right, h is 189 and they are (0, 189) and (300, 189). The time goes
    // by the straight distance, not the arc's length: 1.5 s at speed 200.
    const ge::GEPoint d(m_targetPoint.x - getPositionX(), m_targetPoint.y - getPositionY());
    const float h = static_cast<float>(controlHeight(m_distance));
    ge::geBezierConfig arc;
    arc.endPosition = d;
    arc.controlPoint_1 = ge::GEPoint(0.0f, h);
    arc.controlPoint_2 = ge::GEPoint(d.x, d.y + h);
    m_sprite->runAction(
        ge::GESequence::createWithTwoActions(ge::GEBezierBy::create(m_distance / static_cast<float>(m_speed), arc),
                                             ge::GECallFunc::create(this, callfunc_selector(Arrow::onFlightEnd))));
}

ge::GEPoint Arrow::tip() const {
    const ge::GEPoint offset = m_sprite != nullptr ? m_sprite->getPosition() : ge::GEPoint();
    return ge::GEPoint(getPositionX() + offset.x, getPositionY() + offset.y);
}

void Arrow::vanish() {
    // The scene may hold the last reference, and a listener's bullet is gone by now: keep this node
    // to the end of the frame, past the call that is running on it.
    retain();
    autorelease();
    setVisible(false);
    // Removing with cleanup runs cleanup(), so callers set m_done first; otherwise the arrow would
    // also count as abandoned.
    removeFromParentAndCleanup(true);
}

void Arrow::update(float) {
    // The target is -1 until shoot(), so a waiting arrow asks nothing. An arrow shot at no unit is
    // skipped too and reports when its flight ends.
    if (m_done || m_targetId == -1 || m_listener == nullptr) {
        return;
    }
    if (m_listener->moved(tip(), m_targetId, m_willHit) == 1) {
        if (m_sprite != nullptr) {
            m_sprite->stopAllActions();
        }
        m_done = true;
        vanish();
    }
}

void Arrow::cleanup() {
    // The listener is set aside and m_done set before the call, because abandoned() may delete the
    // bullet, whose destructor comes back to this arrow. An arrow not yet shot stays silent:
    // launch() may take it off and delete the bullet itself.
    Listener* listener = m_listener;
    if (m_shot && !m_done && listener != nullptr) {
        m_done = true;
        m_listener = nullptr;
        listener->abandoned();
    }
    ge::GENode::cleanup();
}

void Arrow::onFlightEnd() {
    if (m_sprite == nullptr) {
        return;
    }
    Listener* listener = m_listener;
    // The flight can end between two updates, so contact is tested once more at the final tip.
    // After a contact the listener may be gone, so arrived() is called only without one.
    const int contact = listener != nullptr ? listener->moved(tip(), m_targetId, m_willHit) : 0;
    if (contact == 0 && listener != nullptr && listener->arrived(m_targetId, m_targetPoint) == 1) {
        m_done = true;
        vanish();
        return;
    }
    m_sprite->stopAllActions();
    ge::GEAnimation* shake = m_sheet != nullptr ? m_sheet->shake(m_directionRow) : nullptr;
    // Row -1 or a sheet without shake frames has nothing to play; the arrow then rests still for
    // the same time.
    if (shake != nullptr && shake->getFrames() != nullptr && shake->getFrames()->count() > 0) {
        m_sprite->runAction(ge::GERepeatForever::create(ge::GEAnimate::create(shake)));
    }
    runAction(ge::GESequence::createWithTwoActions(ge::GEDelayTime::create(m_shakeDuration),
                                                   ge::GECallFunc::create(this, callfunc_selector(Arrow::onShakeEnd))));
    // Keeps update() from asking again during the shake, and cleanup() from reporting twice to a
    // volley, which may still be waiting for other arrows.
    m_done = true;
}

void Arrow::onShakeEnd() {
    vanish();
}
