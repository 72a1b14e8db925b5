#pragma once
// HarmBuff: damage over time on the unit it holds, or healing when the amount per tick is below 1;
// a percent harm is a share of the target's life maximum, fixed when the buff starts.

#include "units/Buff.h"

class HarmBuff : public Buff {
public:
    static Buff* create() { return new HarmBuff(); }

    // The base keys, "harm" required, "percent" optional. From a CD description the harm stays 0.
    bool initTMD(GK::TMD::Node* node) override;
    bool copyLoaded(const Buff& loaded) override;
    void onStart() override;
    // The whole part of the harm: 1 or more is sent as damage, anything less heals its negation.
    void tick(float elapsed) override;

    float getHarm() const { return m_harm; }

private:
    float m_harm = 0.0f;
    bool m_percent = false;
};
