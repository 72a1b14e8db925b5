/*
 * Checks that scheduled notifications stay pending until they are cancelled, with a fixed clock in
 * place of the real time so that fire times can be compared exactly.
 */
#include "LocalNotification.h"

#include <gtest/gtest.h>

namespace {

std::time_t s_now = 5000;
std::time_t testClock() {
    return s_now;
}

TEST(LocalNotification, ScheduledNotificationsArePendingUntilCancelled) {
    LocalNotification* notifications = LocalNotification::getInstance();
    notifications->setClock(testClock);
    notifications->schedule(60, "one", LocalNotification::kRepeatNone, "Open", 3);
    notifications->schedule(120, "two", LocalNotification::kRepeatDay, "Go", 1);
    ASSERT_EQ(notifications->getPending().size(), 2u);
    // The delay is added to the clock's time: 5000 + 120 = 5120.
    EXPECT_EQ(notifications->getPending()[1].fireTime, 5120);
    EXPECT_EQ(notifications->getPending()[1].alertBody, "two");
    notifications->cancelAll();
    EXPECT_TRUE(notifications->getPending().empty());
    notifications->clearBadge();
    EXPECT_EQ(notifications->getJournal(),
              (std::vector<std::string>{"schedule 60", "schedule 120", "cancelAll", "clearBadge"}));
    // The service outlives the test, so the test clock is taken out again.
    notifications->setClock(nullptr);
}

} // namespace
