/*
 * Turns elapsed time into attempts to place a neutral unit near a fixed spot. update() gathers
 * time and calls summon(), which passes a chance roll, then the level's cap, then the spawn, and
 * raises the level's count only once the spawn has succeeded. The count lives in the current
 * LevelStage, so all points share one cap.
 */
#include "world/SummonNeutralPoint.h"

#include "Log.h"
#include "StringUtils.h"
#include "world/FieldStage.h"
#include "world/LevelStage.h"
#include "world/GameObj.h"
#include "world/LevelSettings.h"

#include <algorithm>
#include <cstdlib>

bool SummonNeutralPoint::init(const std::string& unitFile, int x, int y, int radius, float period, int chance) {
    // summon() takes a remainder by the radius, so zero would divide by zero there.
    if (radius < 1) {
        GK_LOG_ERROR(
            GK::stringFormat("summon point %s at (%d, %d): radius %d is below 1", unitFile.c_str(), x, y, radius),
            "game.world");
        return false;
    }
    m_unitFile = unitFile;
    m_x = x;
    m_y = y;
    m_radius = radius;
    m_period = period;
    // Widened before the product: the layout's integer may be anything.
    m_chance = static_cast<int>(std::min<long long>(static_cast<long long>(chance) * 100, 100));
    m_elapsed = 0.0f;
    return true;
}

void SummonNeutralPoint::update(float elapsed) {
    m_elapsed += elapsed;
    if (m_elapsed >= m_period) {
        // Time beyond the period is dropped: with period 2, 1.5 + 1.0 gives one attempt and
        // restarts at 0, not 0.5.
        m_elapsed = 0.0f;
        summon();
    }
}

void SummonNeutralPoint::summon() {
    // The roll is 1..100, so chance 100 always passes and 0 never does.
    const int roll = std::rand() % 100 + 1;
    if (m_chance < roll) {
        return;
    }
    LevelStage* level = LevelStage::current();
    if (level == nullptr || level->getNeutralCount() >= level->getLevelSettings().neutralMax) {
        return;
    }
    // The spread is centred on the spot.
    const int x = m_x + std::rand() % m_radius - m_radius / 2;
    // Radius 4 draws 0..3 and subtracts 2, giving offsets -2..1.
    const int y = m_y + std::rand() % m_radius - m_radius / 2;
    if (FieldStage::current()->spawnUnit(m_unitFile, kCampNeutral, static_cast<float>(x), static_cast<float>(y), -1,
                                         -1) == -1) {
        return;
    }
    level->countNeutralSummoned();
}

void SummonNeutralPoint::resetNeutralCount() {
    if (LevelStage* level = LevelStage::current()) {
        level->resetNeutralCount();
    }
}

void SummonNeutralPoint::decNeutralCount() {
    if (LevelStage* level = LevelStage::current()) {
        level->countNeutralDied();
    }
}

int SummonNeutralPoint::getNeutralCount() {
    LevelStage* level = LevelStage::current();
    return level != nullptr ? level->getNeutralCount() : 0;
}
