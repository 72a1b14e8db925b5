#pragma once
// AttributeBuff: changes the held unit's speed, defence, first weapon's damage and attack cooldown by
// ratios while it runs. It remembers exactly what it changed, after clamping and truncation, and its
// end puts back exactly that, so a unit leaves the buff with the numbers it had before.

#include "units/Buff.h"

class AttributeBuff : public Buff {
public:
    static Buff* create() { return new AttributeBuff(); }

    // The base keys, then "attack", "defense", "speed", "attack_speed", each optional.
    bool init(GK::ObjectCD* object) override;
    // The base keys, then the four ratios, each required; an attack-speed ratio below -1 acts as -1.
    bool initTMD(GK::TMD::Node* node) override;
    bool copyLoaded(const Buff& loaded) override;
    void onStart() override;
    void onEnd() override;
    void tick(float) override {}

    float getAttackSpeedRatio() const { return m_attackSpeedRatio; }

private:
    float m_attackRatio = 0.0f;
    float m_defenceRatio = 0.0f;
    float m_speedRatio = 0.0f;
    float m_attackSpeedRatio = 0.0f;
    // What the start did to the unit, and the unit it did it to (-1 before the start or without one).
    int m_appliedTo = -1;
    bool m_weaponChanged = false;
    float m_speedChange = 0.0f;
    float m_defenceChange = 0.0f;
    int m_damageMinChange = 0;
    int m_damageMaxChange = 0;
    float m_cooldownChange = 0.0f;
};
