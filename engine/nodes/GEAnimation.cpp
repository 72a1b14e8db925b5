/*
 * Builds timed sequences of sprite frames and shares or copies their steps. Both ways of creating
 * an animation from an array end in initWithAnimationFrames, which filters the elements into a new
 * array and sums their delay units; that sum times the delay per unit is the duration.
 * createWithStepsOf skips the filtering and takes the sum from its source. Copying a step
 * duplicates its contents, while copying an animation shares the steps.
 */
#include "nodes/GEAnimation.h"

#include "base/GEArray.h"
#include "base/GEDictionary.h"
#include "base/GELog.h"
#include "nodes/GESpriteFrame.h"

namespace ge {

// GEAnimationFrame ----------------------------------------------------------------------------------

GEAnimationFrame::GEAnimationFrame() = default;

GEAnimationFrame::~GEAnimationFrame() {
    retainInto<GESpriteFrame>(m_spriteFrame, nullptr);
    retainInto<GEDictionary>(m_userInfo, nullptr);
}

bool GEAnimationFrame::initWithSpriteFrame(GESpriteFrame* spriteFrame, float delayUnits, GEDictionary* userInfo) {
    setSpriteFrame(spriteFrame);
    setDelayUnits(delayUnits);
    setUserInfo(userInfo);
    return true;
}

void GEAnimationFrame::setSpriteFrame(GESpriteFrame* spriteFrame) {
    retainInto(m_spriteFrame, spriteFrame);
}

void GEAnimationFrame::setUserInfo(GEDictionary* userInfo) {
    retainInto(m_userInfo, userInfo);
}

GEObject* GEAnimationFrame::copyWithZone(GEZone*) {
    GESpriteFrame* spriteFrame = m_spriteFrame ? static_cast<GESpriteFrame*>(m_spriteFrame->copy()) : nullptr;
    GEDictionary* userInfo = m_userInfo ? static_cast<GEDictionary*>(m_userInfo->copy()) : nullptr;
    GEAnimationFrame* copy = new GEAnimationFrame();
    copy->initWithSpriteFrame(spriteFrame, m_delayUnits, userInfo);
    // copy() gave this method a reference and the new step has retained its own, so without this
    // release the sprite frame would never be freed. The user info below follows the same rule.
    if (spriteFrame) {
        spriteFrame->release();
    }
    if (userInfo) {
        userInfo->release();
    }
    return copy;
}

// GEAnimation ---------------------------------------------------------------------------------------

GEAnimation::GEAnimation() = default;

GEAnimation::~GEAnimation() {
    retainInto<GEArray>(m_frames, nullptr);
}

GEAnimation* GEAnimation::createWithSpriteFrames(GEArray* spriteFrames, float delay) {
    GEAnimation* animation = new GEAnimation();
    return finishCreate(animation, animation->initWithSpriteFrames(spriteFrames, delay));
}

GEAnimation* GEAnimation::create(GEArray* animationFrames, float delayPerUnit, unsigned int loops) {
    GEAnimation* animation = new GEAnimation();
    return finishCreate(animation, animation->initWithAnimationFrames(animationFrames, delayPerUnit, loops));
}

GEAnimation* GEAnimation::createWithStepsOf(const GEAnimation* source, float delayPerUnit) {
    if (!source) {
        return nullptr;
    }
    const unsigned int count = source->m_frames ? source->m_frames->count() : 0;
    GEArray* frames = GEArray::createWithCapacity(count > 0 ? count : 1);
    for (unsigned int i = 0; i < count; ++i) {
        // The step objects themselves are shared, so a change to one shows in the source as well.
        frames->addObject(source->m_frames->objectAtIndex(i));
    }
    GEAnimation* animation = createAutoreleased<GEAnimation>();
    animation->setFrames(frames);
    // setFrames does not compute the total, so without this line getDuration would give 0. A
    // source of 8 units played at 0.125 seconds per unit lasts 1 second.
    animation->m_totalDelayUnits = source->m_totalDelayUnits;
    animation->m_delayPerUnit = delayPerUnit;
    animation->m_loops = source->m_loops;
    animation->m_restoreOriginalFrame = source->m_restoreOriginalFrame;
    return animation;
}

bool GEAnimation::initWithSpriteFrames(GEArray* spriteFrames, float delay) {
    // One step of one unit per sprite frame.
    GEArray* steps = GEArray::create();
    // A null array fails the condition at once and leaves the list of steps empty.
    for (unsigned int i = 0; spriteFrames && i < spriteFrames->count(); ++i) {
        GESpriteFrame* spriteFrame = dynamic_cast<GESpriteFrame*>(spriteFrames->objectAtIndex(i));
        if (!spriteFrame) {
            GELog("GEAnimation: element %u is not a sprite frame", i);
            continue;
        }
        GEAnimationFrame* step = new GEAnimationFrame();
        // With one unit per step, three sprite frames at a delay of 0.1 total 3 units, or 0.3
        // seconds.
        step->initWithSpriteFrame(spriteFrame, 1.0f, nullptr);
        steps->addObject(step);
        step->release();
    }
    return initWithAnimationFrames(steps, delay, 1);
}

bool GEAnimation::initWithAnimationFrames(GEArray* animationFrames, float delayPerUnit, unsigned int loops) {
    m_delayPerUnit = delayPerUnit;
    m_loops = loops;
    // Starts from 0 so that a second init does not add to the earlier sum.
    m_totalDelayUnits = 0.0f;
    GEArray* frames = GEArray::create();
    if (animationFrames) {
        for (unsigned int i = 0; i < animationFrames->count(); ++i) {
            GEAnimationFrame* frame = dynamic_cast<GEAnimationFrame*>(animationFrames->objectAtIndex(i));
            if (!frame) {
                GELog("GEAnimation: element %u is not an animation frame", i);
                continue;
            }
            frames->addObject(frame);
            // Summed only for accepted elements, so a skipped one adds no time.
            m_totalDelayUnits += frame->getDelayUnits();
        }
    }
    setFrames(frames);
    return true;
}

// Replaces the list only: the total delay units, and with them getDuration, keep their earlier
// values.
void GEAnimation::setFrames(GEArray* frames) {
    retainInto(m_frames, frames);
}

GEObject* GEAnimation::copyWithZone(GEZone*) {
    GEAnimation* copy = new GEAnimation();
    // The init puts the same steps into a new array and sums their current delay units again. It
    // accepts a null m_frames, and the restore flag is set separately because the init has no
    // parameter for it.
    copy->initWithAnimationFrames(m_frames, m_delayPerUnit, m_loops);
    copy->setRestoreOriginalFrame(m_restoreOriginalFrame);
    return copy;
}

} // namespace ge
