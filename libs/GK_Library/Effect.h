#pragma once
// Effect: the base of description-built effects, a group that plays for a number of repeats or for
// a time. It reads the play mode from its description and schedules its per-frame update when it is
// constructed; the effect kinds (Particle) act on the mode in that update. The scheduler retains the
// effect until it is cleaned up (removed with cleanup); it comes out autoreleased (see Object).

#include "Group.h"

namespace GK {

// Effect modes.
enum {
    // Play a number of times (the repeat count).
    kEffectModeRepeat = 0,
    // Play for a time (the duration).
    kEffectModeTime = 1,
};

class Effect : public Group {
public:
    // Mode repeat, count 0, duration 0; schedules the per-frame update at the default priority.
    Effect();

    // The group's keys, then "effect_mode": "time" needs "duration" (seconds), "repeat" needs
    // "repeat" (a count). A missing key or another mode (compared exactly) is logged and gives false.
    bool loadFromTMD(TMD::Node* node) override;
    bool loadFromCD(const ObjectCD* object) override;
    const char* getTypeName() const override { return "Effect"; }

    int getEffectMode() const { return m_effectMode; }
    // Seconds left to play in time mode.
    float getDuration() const { return m_duration; }
    int getRepeatCount() const { return m_repeatCount; }

protected:
    int m_effectMode = kEffectModeRepeat;
    float m_duration = 0.0f;
    int m_repeatCount = 0;
};

} // namespace GK
