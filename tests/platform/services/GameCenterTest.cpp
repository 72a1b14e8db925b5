#include "GameCenter.h"

#include <gtest/gtest.h>

namespace {

// The service keeps the best percentage per achievement: lower or equal reports and reports after
// completion are dropped, and only what it accepts reaches the journal.
TEST(GameCenter, AReportThatDoesNotRaiseTheStoredPercentOrFollowsCompletionIsDropped) {
    GameCenter* center = GameCenter::getInstance();
    center->reset();
    const struct {
        const char* id;
        float percent;
        bool sent;
    } cases[] = {
        {"a1", 40.0f, true},   {"a1", 20.0f, false}, {"a1", 40.0f, false}, {"a1", 150.0f, true},
        {"a1", 200.0f, false}, {"a2", 0.0f, true},   {"a2", 0.0f, false},  {"a2", 30.0f, true},
    };
    size_t expected = 0;
    for (const auto& c : cases) {
        center->submitAchievement(c.id, c.percent);
        expected += c.sent ? 1 : 0;
        EXPECT_EQ(center->getJournal().size(), expected) << c.id << " " << c.percent;
    }
    EXPECT_EQ(center->getJournal().front(), "submitAchievement a1 40");
    EXPECT_EQ(center->getJournal()[1], "submitAchievement a1 150");
    EXPECT_FLOAT_EQ(center->getPercent("a1"), 150.0f);
    EXPECT_FLOAT_EQ(center->getPercent("a2"), 30.0f);
    EXPECT_FLOAT_EQ(center->getPercent("none"), 0.0f);
    center->reset();
    EXPECT_TRUE(center->getJournal().empty());
}

} // namespace
