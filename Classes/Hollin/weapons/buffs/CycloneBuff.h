#pragma once
// CycloneBuff: the caster becomes a whirlwind: hidden, passive, and every tick it damages the enemies
// in the buff's own vision mask around it. The buff owns its mask.

#include "world/VisionMask.h"
#include "units/Buff.h"

class CycloneBuff : public Buff {
public:
    static Buff* create() { return new CycloneBuff(); }

    // The base keys, then "damage", "attack_fly" and "vision" (the mask image), all required; false
    // when the mask does not load.
    bool initTMD(GK::TMD::Node* node) override;
    bool copyLoaded(const Buff& loaded) override;
    void onStart() override;
    // Each living unit in the mask of another camp, not untargetable, and walking unless attack_fly.
    void tick(float elapsed) override;
    void onEnd() override;

private:
    VisionMask m_vision;
    int m_damage = 0;
    bool m_attackFly = false;
};
