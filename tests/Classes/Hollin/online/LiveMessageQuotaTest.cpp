// The live server's quota: a share per second of the clock and a total per battle, whichever runs out
// first.
#include "online/LiveMessageQuota.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(LiveMessageQuota, ASecondsShareAndTheBattlesTotalBoundWhatActs) {
    // Times are grouped by whole second: 1.5 to 1.7 share second 1, and 2.0 opens a new share.
    // Seconds round down, not towards zero: -0.5 and -0.4 fall in second -1 and 0.1 in second 0,
    // so 0.1 is taken.
    const struct Case {
        const char* what;
        int perSecond;
        int perBattle;
        std::vector<double> times;
        std::vector<bool> taken;
    } cases[] = {
        {"a burst in one second", 3, 10, {5.0, 5.1, 5.2, 5.3, 5.9}, {true, true, true, false, false}},
        {"the next second has its own share",
         2,
         10,
         {1.5, 1.6, 1.7, 2.0, 2.1, 2.2},
         {true, true, false, true, true, false}},
        {"the battle's total ends it for good", 2, 3, {0.1, 0.2, 1.1, 1.2, 7.0}, {true, true, true, false, false}},
        {"a clock that goes back counts as another second", 1, 5, {3.0, 2.0, 2.5}, {true, true, false}},
        {"negative times", 1, 5, {-0.5, -0.4, 0.1}, {true, false, true}},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh quota, because the battle's total is never given back: after
        // three takes even 7.0 is refused.
        LiveMessageQuota quota(c.perSecond, c.perBattle);
        std::vector<bool> taken;
        for (double t : c.times) {
            taken.push_back(quota.take(t));
        }
        EXPECT_EQ(taken, c.taken) << c.what;
    }
}

} // namespace
