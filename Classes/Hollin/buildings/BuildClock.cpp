/*
 * Builds the countdown clocks for a building's upgrade, population step and repair on one shared
 * setUp, and reports to the building by id. Each init stores what its messages will carry and then
 * starts the countdown, whose end sends the matching done message. The repair clock also sends
 * heals from a scheduled tick while it runs.
 */
#include "buildings/BuildClock.h"

#include "Object.h"
#include "app/GameSettings.h"
#include "buildings/Build.h"

namespace {

// A clock made with `new`, initialised by `init`, autoreleased; null (released) when init fails.
template <class Clock, class... Args> Clock* makeClock(Args&&... args) {
    auto* clock = new Clock();
    return ge::finishCreate(clock, clock->ge::GELayer::init() && clock->init(std::forward<Args>(args)...));
}

} // namespace

// BuildClock ----------------------------------------------------------------------------------------

bool BuildClock::setUp(Build* owner, float seconds, const std::string& stencil) {
    // Prepares the button without starting it, so that each init can decide what must be in place
    // before startCooldown.
    if (owner == nullptr) {
        return false;
    }
    m_ownerId = owner->getId();
    if (!SkillButton::init(seconds, stencil, kClockPicture, kClockPicture)) {
        return false;
    }
    // Without its sweep the countdown would never end and the building would stay busy for good.
    if (getProgress() == nullptr) {
        return false;
    }
    const GameSettings& settings = gameSettings();
    // The blood bar's position is read once, here; the clock does not follow it afterwards.
    setPosition(owner->getBloodBar().getPositionX() + settings.build_clock_offset_x,
                owner->getBloodBar().getPositionY() + settings.build_clock_offset_y);
    return true;
}

int BuildClock::tellOwner(int msgId, int p1, intptr_t p2) {
    return GameObj::sendMessageTo(m_ownerId, m_ownerId, msgId, p1, p2);
}

// BuildUpgradeClock ---------------------------------------------------------------------------------

BuildUpgradeClock* BuildUpgradeClock::create(Build* owner, float seconds, const std::string& nextFile, int price) {
    return makeClock<BuildUpgradeClock>(owner, seconds, nextFile, price);
}

bool BuildUpgradeClock::init(Build* owner, float seconds, const std::string& nextFile, int price) {
    if (!setUp(owner, seconds, kStencil)) {
        return false;
    }
    // Set before the countdown starts, because onCooldownEnd hands out the address of m_nextFile.
    m_nextFile = nextFile;
    m_price = price;
    startCooldown();
    return true;
}

void BuildUpgradeClock::onCooldownEnd() {
    // The price does not travel with the message; it stays readable through getPrice while the
    // clock lives. The file pointer is likewise good only that long.
    tellOwner(GOMSG_UPGRADE_DONE, 0, reinterpret_cast<intptr_t>(&m_nextFile));
}

// BuildUpgradePopulationClock -----------------------------------------------------------------------

BuildUpgradePopulationClock* BuildUpgradePopulationClock::create(Build* owner, float seconds) {
    return makeClock<BuildUpgradePopulationClock>(owner, seconds);
}

bool BuildUpgradePopulationClock::init(Build* owner, float seconds) {
    if (!setUp(owner, seconds, kStencil)) {
        return false;
    }
    startCooldown();
    return true;
}

void BuildUpgradePopulationClock::onCooldownEnd() {
    tellOwner(GOMSG_POPULATION_DONE, 0, 0);
}

// RepairBuildClock ----------------------------------------------------------------------------------

RepairBuildClock* RepairBuildClock::create(Build* owner, float seconds, float tickInterval, float healPerTick) {
    return makeClock<RepairBuildClock>(owner, seconds, tickInterval, healPerTick);
}

bool RepairBuildClock::init(Build* owner, float seconds, float tickInterval, float healPerTick) {
    // The cast drops the fraction: 2.9 heals 2 per tick, and 0.5 heals nothing.
    m_healPerTick = static_cast<int>(healPerTick);
    m_tickInterval = tickInterval;
    if (!setUp(owner, seconds, kStencil)) {
        return false;
    }
    startCooldown();
    // The scheduled ticks begin only after one interval, so with an interval of 2 seconds the
    // heals fall at 0, 2, 4 and so on. This first one is sent from inside create, before the
    // caller has received the clock's pointer.
    tellOwner(GOMSG_REPAIR_TICK, m_healPerTick, 0);
    return true;
}

void RepairBuildClock::onCooldownStart() {
    schedule(static_cast<ge::SEL_SCHEDULE>(&RepairBuildClock::tick), m_tickInterval);
}

void RepairBuildClock::onCooldownEnd() {
    tellOwner(GOMSG_REPAIR_DONE, 0, 0);
}

void RepairBuildClock::endCooldown() {
    // Must name the same selector that onCooldownStart scheduled. No message is sent from here;
    // GOMSG_REPAIR_DONE comes only from onCooldownEnd.
    unschedule(static_cast<ge::SEL_SCHEDULE>(&RepairBuildClock::tick));
}

void RepairBuildClock::tick(float) {
    tellOwner(GOMSG_REPAIR_TICK, m_healPerTick, 0);
}
