#pragma once
// EscapeBuff: the caster's AI flees (the escaping state) while the buff runs, and the held unit wanders
// to a random nearby point once a second, the first time at the first tick.

#include "units/Buff.h"

class EscapeBuff : public Buff {
public:
    static Buff* create() { return new EscapeBuff(); }

    void onStart() override;
    void onEnd() override;
    void tick(float elapsed) override;
};
