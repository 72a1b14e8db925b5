#pragma once
// RepelBuff: knocks the held unit away from the caster, hopping or sliding over the buff's duration
// and spinning, its AI frozen meanwhile (one freeze hold, returned at the end). The distance is the
// power less the unit's mass.

#include "units/Buff.h"

class RepelBuff : public Buff {
public:
    static constexpr int kFlyAction = 27;

    static Buff* create() { return new RepelBuff(); }

    // The base keys, then "power", "rotate_angle", "jump_times", "jump_height" required, "fly_anim"
    // optional.
    bool initTMD(GK::TMD::Node* node) override;
    bool copyLoaded(const Buff& loaded) override;
    void onStart() override;
    // Thaws the AI and leaves the unit where the knock-back took it.
    void onEnd() override;
    void tick(float) override {}

private:
    bool m_flyAnim = false;
    int m_rotateAngle = 0;
    float m_jumpHeight = 0.0f;
    float m_jumpTimes = 0.0f;
    float m_power = 0.0f;
    bool m_holding = false;
};
