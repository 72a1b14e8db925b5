/*
 * Tests the display link's timing with timestamps passed in by hand, so no test has to wait. One
 * test covers the conversion from seconds to refreshes. The others run on a fixture that counts
 * callbacks and feeds times to fireIfDue. The link is shared, so each test installs its own target
 * first and destroys the link at the end.
 */
#include "platform/GEDisplayLink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using ge::GEDisplayLink;

TEST(GEDisplayLink, IntervalsRoundToWholeRefreshes) {
    struct Case {
        double seconds;
        int refreshes;
    };
    // The count is seconds times 60, rounded, and at least 1: 0.02 gives 1.2 and so 1, while 0.075
    // gives 4.5 and so 5. Zero, negative and NaN intervals also give 1.
    const Case cases[] = {{1.0 / 60, 1}, {0.25, 15}, {1.0 / 30, 2}, {0.1, 6},  {0.02, 1},
                          {0.0, 1},      {-1.0, 1},  {NAN, 1},      {0.075, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s");
        EXPECT_EQ(GEDisplayLink::refreshesForInterval(c.seconds), c.refreshes);
    }
}

class GEDisplayLinkTimeline : public ::testing::Test {
protected:
    void SetUp() override {
        link = GEDisplayLink::sharedDisplayLink();
        link->setTarget([this] { ++fired; });
    }
    // The target captures this fixture, so the link must stop before the fixture is gone.
    void TearDown() override { link->destroy(); }

    // The times (from `times`) at which the link fired.
    std::vector<double> fireAt(const std::vector<double>& times) {
        std::vector<double> result;
        for (double t : times) {
            if (link->fireIfDue(t)) {
                result.push_back(t);
            }
        }
        return result;
    }

    GEDisplayLink* link = nullptr;
    int fired = 0;
};

TEST_F(GEDisplayLinkTimeline, APausedIntervalFiresFourTimesASecond) {
    link->setAnimationInterval(0.25);
    EXPECT_EQ(link->getFrameInterval(), 15);
    // The first call fires and sets the pace: the next frames are due at 10.25, 10.5 and 10.75, so
    // 10.49 is still too early.
    EXPECT_EQ(fireAt({10.0, 10.1, 10.2, 10.25, 10.3, 10.49, 10.5, 10.75}),
              (std::vector<double>{10.0, 10.25, 10.5, 10.75}));
    EXPECT_EQ(fired, 4);
}

TEST_F(GEDisplayLinkTimeline, ALinkThatFallsBehindSkipsInsteadOfBursting) {
    link->setAnimationInterval(1.0 / 60);
    EXPECT_TRUE(link->fireIfDue(0.0));
    // A one-second stall: one frame now, then the normal pace again.
    EXPECT_TRUE(link->fireIfDue(1.0));
    // The next frame is due 1/60 after the late one, at about 1.0167, not at one of the missed
    // times.
    EXPECT_FALSE(link->fireIfDue(1.005));
    EXPECT_NEAR(link->secondsUntilNextFrame(1.005), 1.0 / 60 - 0.005, 1e-9);
    EXPECT_TRUE(link->fireIfDue(1.0 + 1.0 / 60));
}

TEST_F(GEDisplayLinkTimeline, ADestroyedLinkFiresNothingUntilStartedAgain) {
    link->setAnimationInterval(1.0 / 60);
    link->destroy();
    EXPECT_FALSE(link->isRunning());
    EXPECT_FALSE(link->fireIfDue(5.0));
    // A negative wait means that no frame is coming.
    EXPECT_LT(link->secondsUntilNextFrame(5.0), 0.0);
    link->startMainLoop();
    EXPECT_EQ(link->getFrameInterval(), 1) << "the last interval is kept";
    EXPECT_TRUE(link->fireIfDue(5.0));
}

TEST_F(GEDisplayLinkTimeline, ANewIntervalRestartsTheTimelineAtOnce) {
    link->setAnimationInterval(0.25);
    EXPECT_TRUE(link->fireIfDue(0.0));
    link->setAnimationInterval(1.0 / 60);
    // Under the old interval the next frame was due at 0.25; the new one drops that time, so the
    // wait is zero.
    EXPECT_EQ(link->secondsUntilNextFrame(0.01), 0.0);
    EXPECT_TRUE(link->fireIfDue(0.01));
}

} // namespace
