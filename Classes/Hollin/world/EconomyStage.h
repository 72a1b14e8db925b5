#pragma once
// EconomyStage: the running battle's gold, red stone and crystal drops as the units and buildings use
// them. The battlefield implements it (through BattleStage); EconomyStage::current() is null outside a
// battle.

#include "base/GEGeometry.h"

class EconomyStage {
public:
    virtual ~EconomyStage() = default;

    // The current battle's economy; null outside a battle.
    static EconomyStage* current() { return s_current; }

    virtual void addMoney(int amount) = 0;
    virtual void addRedStone(int amount) = 0;
    // The income effect of a building at a point of the heads-up layer.
    virtual void showMoneyGenerate(const ge::GEPoint& position, int amount) = 0;
    // A unit died at (x, y): maybe a crystal drops there.
    virtual void rollCrystalLoot(float x, float y) = 0;

private:
    friend class BattleStage;
    inline static EconomyStage* s_current = nullptr;
};
