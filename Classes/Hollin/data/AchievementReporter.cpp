/*
 * Turns the save record's counters into percentages and submits them to the game centre, one call
 * for each achievement level. The three public methods all end in reportLevels, differing only in
 * the categories they walk and in the filter they pass. The levels come from GameLib's tables, so
 * before those are loaded nothing is submitted. Nothing is remembered between calls: a repeated
 * report submits the same levels again.
 */
#include "data/AchievementReporter.h"

#include "GameCenter.h"
#include "Log.h"
#include "StringUtils.h"
#include "data/Achievement.h"
#include "data/GameLib.h"

#include <algorithm>
#include <functional>

namespace {

// The categories the game centre has identifiers for.
constexpr int kFirstCategory = 1;
constexpr int kLastCategory = 6;

// Reports the levels of `category` that `chosen` picks.
void reportLevels(int category, const std::function<bool(const AchievementInfo&)>& chosen) {
    const std::vector<AchievementInfo>* levels = GameLib::getInstance()->findAchievementByCategory(category);
    if (levels == nullptr) {
        return;
    }
    for (const AchievementInfo& level : *levels) {
        if (level.reportId.empty() || !chosen(level)) {
            continue;
        }
        float percent = 100.0f;
        if (!Achievement::isGranted(level)) {
            // Tested only for levels not granted, because a granted one reports 100 without using
            // its target. It must come before the division below.
            if (level.request <= 0) {
                GK_LOG_ERROR(
                    GK::stringFormat("Achievement %d has no target (%d); not reported", level.index, level.request),
                    "game.data");
                continue;
            }
            // The cast makes the division a float one: a counter of 30 with a target of 40 gives
            // 75. A counter of 40 gives 100, which the ceiling lowers to 99 until the level is
            // granted.
            percent = std::min(static_cast<float>(Achievement::getCounter(level.varId)) / level.request * 100.0f,
                               AchievementReporter::kUngrantedCeiling);
        }
        GameCenter::getInstance()->submitAchievement(level.reportId, percent);
    }
}

} // namespace

AchievementReporter* AchievementReporter::getInstance() {
    static AchievementReporter reporter;
    return &reporter;
}

void AchievementReporter::reportProgress(int category) {
    reportLevels(category, [](const AchievementInfo&) { return true; });
}

void AchievementReporter::reportCounter(int counter) {
    for (int category = kFirstCategory; category <= kLastCategory; ++category) {
        reportLevels(category, [counter](const AchievementInfo& level) { return level.varId == counter; });
    }
}

void AchievementReporter::reportAll() {
    for (int category = kFirstCategory; category <= kLastCategory; ++category) {
        reportProgress(category);
    }
}
