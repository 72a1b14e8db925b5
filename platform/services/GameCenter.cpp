#include "GameCenter.h"

#include <cstdio>

namespace {

constexpr float kComplete = 100.0f;

} // namespace

// Never destroyed: counters may change while static objects are being destroyed.
GameCenter* GameCenter::getInstance() {
    static auto* center = new GameCenter();
    return center;
}

void GameCenter::submitAchievement(const std::string& identifier, float percent) {
    auto found = m_percents.find(identifier);
    if (found != m_percents.end() && (found->second >= kComplete || found->second >= percent)) {
        return;
    }
    m_percents[identifier] = percent;
    char text[64];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(percent));
    m_journal.push_back("submitAchievement " + identifier + " " + text);
}

float GameCenter::getPercent(const std::string& identifier) const {
    auto found = m_percents.find(identifier);
    return found == m_percents.end() ? 0.0f : found->second;
}

void GameCenter::reset() {
    m_percents.clear();
    m_journal.clear();
}
