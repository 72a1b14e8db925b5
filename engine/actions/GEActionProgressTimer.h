#pragma once
// GEProgressTo moves a progress timer from its current percentage to a destination over its duration
// (the game's cooldown clocks). create returns an autoreleased action; its target must be a
// GEProgressTimer, any other node is refused with a log line and left alone.

#include "nodes/GEAction.h"

namespace ge {

class GEProgressTimer;

class GEProgressTo : public GEActionInterval {
public:
    static GEProgressTo* create(float duration, float percent);
    bool initWithDuration(float duration, float percent);

    GEObject* copyWithZone(GEZone* zone) override;
    // A progress action has no reverse: null.
    GEFiniteTimeAction* reverse() override { return nullptr; }
    // Starts from the timer's percentage; a full timer (100) starts again from empty.
    void startWithTarget(GENode* target) override;
    void update(float t) override;

protected:
    float m_to = 0.0f;
    float m_from = 0.0f;
    GEProgressTimer* m_timer = nullptr;
};

} // namespace ge
