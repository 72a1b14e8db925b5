#pragma once
// LevelStage: the running level as the units, buildings, weapons, summon points and the level script
// use it: its settings, walkability table and background picture, its script and the conditions
// raised on it, its clock, the arena's factors and the count of neutrals its summon points placed. The
// battlefield implements it (through BattleStage); LevelStage::current() is null outside a battle.

#include <string>

namespace GK {
class DecalTarget;
} // namespace GK

class BlockGrid;
class Gate;
struct LevelSettings;

class LevelStage {
public:
    virtual ~LevelStage() = default;

    // The current battle's level; null outside a battle.
    static LevelStage* current() { return s_current; }

    virtual const LevelSettings& getLevelSettings() const = 0;
    // The level's walkability table; null while the level has none.
    virtual BlockGrid* getBlockGrid() const = 0;
    // The background picture the blood of the dead stains; null before a level is loaded.
    virtual GK::DecalTarget* getBackgroundPicture() const = 0;
    virtual Gate* getGate() const = 0;
    // Raises `condition` on the running level script; nothing while the level has none.
    virtual void raiseCondition(const std::string& condition) = 0;
    virtual bool isRunWhilePaused() const = 0;
    // The battle time of the level: it stands still while the battle is paused.
    virtual float getBattleTime() const = 0;
    // Arena levels: the share of life and damage added to the units that are not the player's.
    virtual float getArenaLifeFactor() const = 0;
    virtual float getArenaDamageFactor() const = 0;
    // The living neutral units the summon points placed in this level; never below 0.
    virtual int getNeutralCount() const = 0;
    virtual void countNeutralSummoned() = 0;
    virtual void countNeutralDied() = 0;
    virtual void resetNeutralCount() = 0;

private:
    friend class BattleStage;
    inline static LevelStage* s_current = nullptr;
};
