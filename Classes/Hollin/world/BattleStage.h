#pragma once
// BattleStage: the running battle as the folders below the battlefield see it, gathered from what its
// callers need, each part an interface of its own that a caller includes alone: the field (layers,
// objects, grid: FieldStage), the level (settings, script, clock: LevelStage), the economy
// (EconomyStage), the pause and the mission's end (MissionStage) and the hero (HeroStage). Units use all
// five; weapons the field and the hero; buildings the field, the level, the economy and the mission; the
// level script the field, the level, the mission and the hero; the world's effects and summon points
// the field and the level; the tutorial's mask the mission. The battlefield is the one stage; it makes
// itself the current stage of each interface while it is the current battlefield.

#include "world/EconomyStage.h"
#include "world/FieldStage.h"
#include "world/HeroStage.h"
#include "world/LevelStage.h"
#include "world/MissionStage.h"

class BattleStage : public FieldStage, public LevelStage, public EconomyStage, public MissionStage, public HeroStage {
public:
    ~BattleStage() override = default;

    // The current battlefield as a stage; null outside a battle.
    static BattleStage* current() { return s_current; }

protected:
    // The battlefield calls it when it becomes the current battlefield or stops being it (null).
    static void setCurrent(BattleStage* stage) {
        s_current = stage;
        FieldStage::s_current = stage;
        LevelStage::s_current = stage;
        EconomyStage::s_current = stage;
        MissionStage::s_current = stage;
        HeroStage::s_current = stage;
    }

private:
    inline static BattleStage* s_current = nullptr;
};
