#pragma once
// The countdown clocks a building shows at its blood bar while an upgrade, a repair or a population
// step runs: cooldown buttons used only for their look, which tell their building when the countdown
// ends (and, for the repair, at every heal tick). A clock keeps its building's id, not a pointer: the
// building may be gone when the clock's callback runs. The objects layer owns a running clock; the
// building takes it off the layer when it ends or is cancelled.

#include "hud/SkillButton.h"

#include <string>

class Build;

// The part the three clocks share: the owner's id, the placement at the owner's blood bar and the
// messages sent as the owner to itself.
class BuildClock : public SkillButton {
public:
    static constexpr const char* kClockPicture = "ui/build_upgrade_clock.png";

    void onClick() override {}
    int getOwnerId() const { return m_ownerId; }

protected:
    // Stores the owner, builds the button from `stencil` and the clock picture, places it at the
    // owner's blood bar plus the game's clock offsets. False when the button cannot be built.
    bool setUp(Build* owner, float seconds, const std::string& stencil);
    // Sends `msgId` from the owner to the owner; 0 when the owner is gone.
    int tellOwner(int msgId, int p1, intptr_t p2);

private:
    int m_ownerId = -1;
};

class BuildUpgradeClock : public BuildClock {
public:
    static constexpr const char* kStencil = "ui/build_upgrade_clock_stencil.png";
    // Made and started; null when it cannot be built. `price` is the gold paid for the upgrade, kept
    // to be given back should the next level not load.
    static BuildUpgradeClock* create(Build* owner, float seconds, const std::string& nextFile, int price);
    bool init(Build* owner, float seconds, const std::string& nextFile, int price);
    // GOMSG_UPGRADE_DONE with the next level's file.
    void onCooldownEnd() override;
    const std::string& getNextFile() const { return m_nextFile; }
    int getPrice() const { return m_price; }

private:
    std::string m_nextFile;
    int m_price = 0;
};

class BuildUpgradePopulationClock : public BuildClock {
public:
    static constexpr const char* kStencil = "ui/build_population_clock_stencil.png";
    static BuildUpgradePopulationClock* create(Build* owner, float seconds);
    bool init(Build* owner, float seconds);
    // GOMSG_POPULATION_DONE.
    void onCooldownEnd() override;
};

class RepairBuildClock : public BuildClock {
public:
    static constexpr const char* kStencil = "ui/build_repair_clock_stencil.png";
    static RepairBuildClock* create(Build* owner, float seconds, float tickInterval, float healPerTick);
    // Starts the countdown and sends the first heal at once.
    bool init(Build* owner, float seconds, float tickInterval, float healPerTick);
    // Schedules the heal ticks.
    void onCooldownStart() override;
    // GOMSG_REPAIR_DONE.
    void onCooldownEnd() override;
    // Only stops the heal ticks.
    void endCooldown() override;
    // One heal tick: GOMSG_REPAIR_TICK with the heal per tick.
    void tick(float dt);

    float getTickInterval() const { return m_tickInterval; }
    int getHealPerTick() const { return m_healPerTick; }

private:
    float m_tickInterval = 1.0f;
    int m_healPerTick = 0;
};
