#pragma once
// FreezeBuff: the held unit's AI does nothing while the buff runs. It takes one of the AI's freeze
// holds and returns it, so the AI thaws only when its last freeze or knock-back has ended.

#include "units/Buff.h"

class FreezeBuff : public Buff {
public:
    static Buff* create() { return new FreezeBuff(); }

    // A target that is gone, dead or without an AI ends the buff at its first update.
    void onStart() override;
    void onEnd() override;
    void tick(float) override {}

private:
    bool m_holding = false;
};
