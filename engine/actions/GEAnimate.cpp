#include "actions/GEAnimate.h"

#include "base/GEArray.h"
#include "base/GELog.h"
#include "nodes/GEAnimation.h"
#include "nodes/GESprite.h"
#include "nodes/GESpriteFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ge {

GEAnimate::GEAnimate() = default;

GEAnimate::~GEAnimate() {
    releaseSlot(m_animation);
    releaseSlot(m_origFrame);
}

GEAnimate* GEAnimate::create(GEAnimation* animation) {
    GEAnimate* animate = new GEAnimate();
    return finishCreate(animate, animate->initWithAnimation(animation));
}

bool GEAnimate::initWithAnimation(GEAnimation* animation) {
    if (!animation) {
        GELog("GEAnimate: no animation to play");
        return false;
    }
    const float oneLoop = animation->getDuration();
    initWithDuration(oneLoop * static_cast<float>(animation->getLoops()));
    setAnimation(animation);
    releaseSlot(m_origFrame);
    m_executedLoops = 0;

    // Frame i is due at the share of one loop that the delay units of the frames before it take up.
    // Worked out from the delay units alone, so an animation of zero delay per unit still has its order.
    m_splitTimes.clear();
    const float totalUnits = animation->getTotalDelayUnits();
    GEArray* frames = animation->getFrames();
    m_splitTimes.reserve(frames ? frames->count() : 0);
    float unitsBefore = 0.0f;
    m_splitsAscend = true;
    for (unsigned int i = 0; frames && i < frames->count(); ++i) {
        auto* frame = static_cast<GEAnimationFrame*>(frames->objectAtIndex(i));
        m_splitTimes.push_back(totalUnits > 0.0f ? unitsBefore / totalUnits : 0.0f);
        m_splitsAscend = m_splitsAscend && (i == 0 || m_splitTimes[i] >= m_splitTimes[i - 1]);
        unitsBefore += frame->getDelayUnits();
    }
    setNextFrame(0);
    return true;
}

void GEAnimate::setNextFrame(int frame) {
    m_nextFrame = frame;
    if (frame >= 0 && static_cast<size_t>(frame) < m_splitTimes.size()) {
        m_nextSplit = m_splitTimes[static_cast<size_t>(frame)];
    }
}

void GEAnimate::setAnimation(GEAnimation* animation) {
    if (animation != m_animation) {
        retainInto(m_animation, animation);
    }
}

GEObject* GEAnimate::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInterval>(this, zone,
                                          [this](GEAnimate* copy) { copy->initWithAnimation(m_animation); });
}

void GEAnimate::startWithTarget(GENode* target) {
    GEActionInterval::startWithTarget(target);
    releaseSlot(m_origFrame);
    if (m_animation && m_animation->getRestoreOriginalFrame()) {
        if (GESprite* sprite = target->asSprite()) {
            retainInto(m_origFrame, sprite->displayFrame());
        } else {
            GELog("GEAnimate: the original frame of a node that is not a sprite cannot be restored");
        }
    }
    setNextFrame(0);
    m_executedLoops = 0;
}

void GEAnimate::stop() {
    if (m_animation && m_animation->getRestoreOriginalFrame() && m_origFrame) {
        if (GESprite* sprite = (m_target ? m_target->asSprite() : nullptr)) {
            sprite->setDisplayFrame(m_origFrame);
        }
    }
    GEActionInterval::stop();
}

GEAnimationFrame* GEAnimate::nextFrameDue(float t) {
    if (!m_animation) {
        return nullptr;
    }
    if (t < 1.0f) {
        // In double precision: a loop count near 2^32 times t below 1 stays below 2^32.
        const double scaled = static_cast<double>(t) * static_cast<double>(m_animation->getLoops());
        const double loop = std::floor(scaled);
        if (loop > static_cast<double>(m_executedLoops) && m_executedLoops < std::numeric_limits<unsigned int>::max()) {
            setNextFrame(0);
            ++m_executedLoops;
        }
        t = static_cast<float>(scaled - loop);
    }

    // Past the last frame of the loop nothing is due; with ascending split times the next frame's time
    // alone says whether any frame is. Most steps fall between two frames, and the frame list (two
    // more blocks of memory) is read only when one may be due.
    if (static_cast<size_t>(m_nextFrame) >= m_splitTimes.size() || (m_splitsAscend && t < m_nextSplit)) {
        return nullptr;
    }
    GEArray* frames = m_animation->getFrames();
    const int count = frames ? static_cast<int>(std::min<size_t>(frames->count(), m_splitTimes.size())) : 0;
    // With ascending split times the next frame is due here; the search goes on past a frame not yet
    // due only when a frame of negative delay put a later frame's time before its own.
    for (int i = m_nextFrame; i < count; ++i) {
        if (m_splitTimes[i] <= t) {
            setNextFrame(i + 1);
            return static_cast<GEAnimationFrame*>(frames->objectAtIndex(i));
        }
    }
    return nullptr;
}

void GEAnimate::update(float t) {
    GESprite* sprite = (m_target ? m_target->asSprite() : nullptr);
    if (!sprite) {
        return;
    }
    if (GEAnimationFrame* frame = nextFrameDue(t)) {
        sprite->setDisplayFrame(frame->getSpriteFrame());
    }
}

GEFiniteTimeAction* GEAnimate::reverse() {
    if (!m_animation) {
        return nullptr;
    }
    GEArray* frames = m_animation->getFrames();
    GEArray* reversed = GEArray::createWithCapacity(frames ? frames->count() : 0);
    for (unsigned int i = frames ? frames->count() : 0; i > 0; --i) {
        reversed->addObject(autoreleasedCopy(frames->objectAtIndex(i - 1)));
    }
    GEAnimation* animation = GEAnimation::create(reversed, m_animation->getDelayPerUnit(), m_animation->getLoops());
    animation->setRestoreOriginalFrame(m_animation->getRestoreOriginalFrame());
    return create(animation);
}

} // namespace ge
