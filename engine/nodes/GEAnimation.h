#pragma once
// GEAnimation: a timed sequence of sprite frames. Each step is a GEAnimationFrame lasting a number of
// delay units; the animation says how long one unit is, how often the sequence plays and whether the
// sprite goes back to its earlier picture afterwards. Both classes retain what they hold (frames,
// sprite frames, user info). create* return autoreleased objects; copy() belongs to the caller.

#include "base/GEObject.h"

namespace ge {

class GEArray;
class GEDictionary;
class GESpriteFrame;

class GEAnimationFrame : public GEObject {
public:
    GEAnimationFrame();
    ~GEAnimationFrame() override;
    GEAnimationFrame(const GEAnimationFrame&) = delete;
    GEAnimationFrame& operator=(const GEAnimationFrame&) = delete;

    // `userInfo` may be null. Always true.
    bool initWithSpriteFrame(GESpriteFrame* spriteFrame, float delayUnits, GEDictionary* userInfo);

    virtual GESpriteFrame* getSpriteFrame() const { return m_spriteFrame; }
    // The setters of retained members retain the new value and release the old one.
    virtual void setSpriteFrame(GESpriteFrame* spriteFrame);
    virtual float getDelayUnits() const { return m_delayUnits; }
    virtual void setDelayUnits(float delayUnits) { m_delayUnits = delayUnits; }
    // Handed on when the step is shown; may be null.
    virtual GEDictionary* getUserInfo() const { return m_userInfo; }
    virtual void setUserInfo(GEDictionary* userInfo);

    // A new step (count 1) with copies of the sprite frame and the user info.
    GEObject* copyWithZone(GEZone* zone) override;

private:
    GESpriteFrame* m_spriteFrame = nullptr;
    float m_delayUnits = 0.0f;
    GEDictionary* m_userInfo = nullptr;
};

class GEAnimation : public GEObject {
public:
    GEAnimation();
    ~GEAnimation() override;
    GEAnimation(const GEAnimation&) = delete;
    GEAnimation& operator=(const GEAnimation&) = delete;

    // One step of one unit per sprite frame, each unit `delay` seconds, played once. A null array
    // gives an empty animation.
    static GEAnimation* createWithSpriteFrames(GEArray* spriteFrames, float delay = 0.0f);
    // The animation frames (shared, in a new array), each unit `delayPerUnit` seconds, played `loops` times.
    static GEAnimation* create(GEArray* animationFrames, float delayPerUnit, unsigned int loops = 1);

    // `source`'s steps (the same frame objects, in a new array) with their total delay units, its loops
    // and its restore flag, each unit `delayPerUnit` seconds. The steps were checked when the source took
    // them and are not looked at again, so that playing one shared cut at a pace of its own costs a copy
    // of the list. A null source gives null.
    static GEAnimation* createWithStepsOf(const GEAnimation* source, float delayPerUnit);

    // Elements that are not sprite frames (animation frames) are logged and left out. Always true.
    bool initWithSpriteFrames(GEArray* spriteFrames, float delay);
    bool initWithAnimationFrames(GEArray* animationFrames, float delayPerUnit, unsigned int loops);

    // The sum of the steps' delay units.
    virtual float getTotalDelayUnits() const { return m_totalDelayUnits; }
    virtual float getDelayPerUnit() const { return m_delayPerUnit; }
    virtual void setDelayPerUnit(float delayPerUnit) { m_delayPerUnit = delayPerUnit; }
    // Seconds of one loop: total delay units × delay per unit.
    virtual float getDuration() const { return m_totalDelayUnits * m_delayPerUnit; }
    // GEAnimationFrame elements.
    virtual GEArray* getFrames() const { return m_frames; }
    virtual void setFrames(GEArray* frames);
    virtual bool getRestoreOriginalFrame() const { return m_restoreOriginalFrame; }
    virtual void setRestoreOriginalFrame(bool restore) { m_restoreOriginalFrame = restore; }
    virtual unsigned int getLoops() const { return m_loops; }
    virtual void setLoops(unsigned int loops) { m_loops = loops; }

    // A new animation (count 1) sharing this one's steps.
    GEObject* copyWithZone(GEZone* zone) override;

private:
    float m_totalDelayUnits = 0.0f;
    float m_delayPerUnit = 0.0f;
    GEArray* m_frames = nullptr;
    bool m_restoreOriginalFrame = false;
    unsigned int m_loops = 0;
};

} // namespace ge
