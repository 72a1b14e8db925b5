#include "data/AchievementReporter.h"

#include "GameCenter.h"
#include "Log.h"
#include "StringUtils.h"
#include "data/Achievement.h"
#include "data/GameLib.h"

AchievementReporter* AchievementReporter::getInstance() {
    static AchievementReporter reporter;
    return &reporter;
}

void AchievementReporter::reportProgress(int category) {
    GameLib* lib = GameLib::getInstance();
    const std::vector<AchievementInfo>* levels = lib->findAchievementByCategory(category);
    const std::string prefix = GameLib::getAchievementId(category);
    if (levels == nullptr || prefix.empty()) {
        return;
    }
    for (size_t i = 0; i < levels->size(); ++i) {
        const AchievementInfo& level = (*levels)[i];
        if (level.request <= 0) {
            GK_LOG_ERROR(
                GK::stringFormat("Achievement %d has no target (%d); not reported", level.index, level.request),
                "Achievement");
            continue;
        }
        const float percent = static_cast<float>(Achievement::getCounter(level.varId)) / level.request * 100.0f;
        GameCenter::getInstance()->submitAchievement(prefix + std::to_string(i + 1), percent);
    }
}
