#pragma once
// GEAnimate: the interval action that shows the frames of an animation on a sprite, each when its
// share of the loop is due, loop after loop. It retains its animation and, while it runs with an
// animation that restores the original frame, the frame the sprite showed before. create returns an
// autoreleased action, or null (logged) without an animation.

#include "nodes/GEAction.h"

#include <vector>

namespace ge {

class GEAnimation;
class GEAnimationFrame;
class GESpriteFrame;

// Classes deriving from GEAnimate show the frames on something else and replace only `update`: they
// call nextFrameDue with the update's time and show the frame it hands back. Their copies and reverses
// are plain GEAnimate objects.
class GEAnimate : public GEActionInterval {
public:
    GEAnimate();
    ~GEAnimate() override;
    GEAnimate(const GEAnimate&) = delete;
    GEAnimate& operator=(const GEAnimate&) = delete;

    static GEAnimate* create(GEAnimation* animation);
    // The older name of create.
    static GEAnimate* actionWithAnimation(GEAnimation* animation) { return create(animation); }
    // One loop lasts the animation's duration, the action its loop count of loops; each frame's split
    // time is the share of a loop taken by the frames before it. False, logged, for a null animation.
    bool initWithAnimation(GEAnimation* animation);

    GEObject* copyWithZone(GEZone* zone) override;
    // Starts from the first frame; remembers the sprite's frame when the animation restores it.
    void startWithTarget(GENode* target) override;
    // Shows the sprite's original frame again when the animation restores it.
    void stop() override;
    // Shows the frame due on the sprite (see nextFrameDue); a target that is not a sprite is left alone.
    void update(float t) override;
    // The frames in reverse order, with the same timing, loops and restore flag.
    GEFiniteTimeAction* reverse() override;

    virtual GEAnimation* getAnimation() const { return m_animation; }
    // Retains the new animation and releases the old one. The split times stay those of the init.
    virtual void setAnimation(GEAnimation* animation);

    const std::vector<float>& getSplitTimes() const { return m_splitTimes; }
    int getNextFrame() const { return m_nextFrame; }
    unsigned int getExecutedLoops() const { return m_executedLoops; }

protected:
    // Advances the frame state to the action's time t and gives the one frame to show now, or null.
    // Below 1, t is turned into the time inside the current loop; a loop that has begun since the last
    // call starts again from its first frame. Then the next frame is due when its split time has been
    // reached: at most one frame per call, so a long time step shows the frames of a loop one per
    // update, in order, none skipped.
    GEAnimationFrame* nextFrameDue(float t);
    // Makes `frame` the next frame to show.
    void setNextFrame(int frame);

    GEAnimation* m_animation = nullptr;
    // Per frame, the fraction of one loop at which it is due.
    std::vector<float> m_splitTimes;
    // Whether every split time is at least the one before (no frame of negative delay).
    bool m_splitsAscend = true;
    int m_nextFrame = 0;
    // The next frame's split time (valid while m_nextFrame is below the count of split times), kept in
    // the action itself: a running animation asks for it every step, and reading it from the list would
    // read one more block of memory per running animation and step.
    float m_nextSplit = 0.0f;
    // The sprite's frame before the start, kept while the animation restores it.
    GESpriteFrame* m_origFrame = nullptr;
    unsigned int m_executedLoops = 0;
};

} // namespace ge
