#pragma once
// GodBuff: the caster (a unit or a building) is untargetable while the buff runs. It takes one of the
// caster's untargetable holds and returns it, so overlapping god buffs keep the flag until the last
// one ends.

#include "units/Buff.h"

class GodBuff : public Buff {
public:
    static Buff* create() { return new GodBuff(); }

    void onStart() override;
    void onEnd() override;
    void tick(float) override {}

private:
    int m_heldId = -1;
};
