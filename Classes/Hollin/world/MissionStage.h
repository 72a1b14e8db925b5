#pragma once
// MissionStage: the pause and the end of the running battle as the units, buildings, the level script
// and the tutorial's mask use them: whether and how it is paused, its failure and completion, the
// stronghold's life bar and the tower cabinet. The battlefield implements it (through BattleStage);
// MissionStage::current() is null outside a battle.

// Why a mission was lost, for the defeat panel to say: the keep fell, a unit the level gave the player
// to guard fell, or something the panel has no words for (the level script, the arena's end).
enum class DefeatCause { kUnexplained, kKeepFell, kWardFell };

class MissionStage {
public:
    virtual ~MissionStage() = default;

    // The current battle's mission; null outside a battle.
    static MissionStage* current() { return s_current; }

    virtual bool isPaused() const = 0;
    // Whether a pause or result panel paused the battle.
    virtual bool isPausedByPanel() const = 0;
    virtual void setPaused(bool paused, bool showPanel, bool toggleHud) = 0;
    virtual void missionFailed(DefeatCause cause) = 0;
    virtual void missionCompleted() = 0;
    // The stronghold's life in percent (0..100), shown on its heads-up bar.
    virtual void setStrongholdLifePercent(float percent) = 0;
    // Rebuilds the tower cabinet from the player's guard-tower slots. True.
    virtual bool loadCabinet() = 0;

private:
    friend class BattleStage;
    inline static MissionStage* s_current = nullptr;
};
