/*
 * Checks the random helpers and the tips drawn from text ranges. Fixed angles make the arc points
 * exact; the range checks draw many times and test the bounds. Permutations take their seed from a
 * clock that the test replaces and withdraws at its end. The helper, the text table and the rand()
 * sequence are shared by the whole process, so what one test leaves there reaches the next.
 */
#include "app/RandomHelper.h"

#include "LogCapture.h"
#include "app/LanguageText.h"
#include "data/GameLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

TEST(RandomHelper, PointsOnAnArcAreTruncatedProductsOfTheSinglePrecisionAngle) {
    struct Case {
        int radius, lowest, highest;
        // The third value follows the sine and the fourth the cosine. At 90 degrees the product
        // falls just short of 10 and is cut to 9; radius 100 at 45 degrees gives 70.7, cut to 70.
        RandomHelper::ArcPoint expected;
    } cases[] = {
        {10, 0, 0, {10, 0, 0, 10}},       {10, 90, 90, {10, 90, 9, 0}},     {10, 180, 180, {10, 180, 0, -9}},
        {100, 45, 45, {100, 45, 70, 70}}, {10, 270, 270, {10, 270, -9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radius << ", " << c.lowest << ", " << c.highest);
        const RandomHelper::ArcPoint p = RandomHelper::getInstance()->randomPointOnArc(c.radius, c.lowest, c.highest);
        EXPECT_EQ(p.radius, c.expected.radius);
        EXPECT_EQ(p.angle, c.expected.angle);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
    }
}

TEST(RandomHelper, ArcAnglesCoverBothEndsAndAReversedRangeIsRefused) {
    std::srand(7);
    // One flag for each of the angles 10, 11 and 12. The bounds are asserted before the write,
    // since an angle outside them would index past the array.
    bool seen[3] = {false, false, false};
    for (int i = 0; i < 200; ++i) {
        const int angle = RandomHelper::getInstance()->randomPointOnArc(5, 10, 12).angle;
        ASSERT_GE(angle, 10);
        ASSERT_LE(angle, 12);
        seen[angle - 10] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);

    gktest::LogCapture log;
    EXPECT_EQ(RandomHelper::getInstance()->randomPointOnArc(5, 90, 89).angle, 90);
    EXPECT_EQ(log.countContaining("ERR", "highest angle 89 below lowest 90"), 1u) << log.all();
}

std::time_t s_now = 1000;
std::time_t testClock() {
    return s_now;
}

TEST(RandomHelper, PermutationsReseedFromTheClock) {
    RandomHelper::setClock(testClock);
    std::vector<int> first;
    RandomHelper::getInstance()->randomPermutation(8, first);
    // Marks the place reached in the rand() sequence; the same seed and number of draws must lead
    // to it again.
    const int next = std::rand();
    std::vector<int> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));

    std::vector<int> second{42};
    RandomHelper::getInstance()->randomPermutation(8, second);
    EXPECT_EQ(std::vector<int>(second.begin() + 1, second.end()), first) << "the same second, the same order";
    EXPECT_EQ(second[0], 42) << "appended, not cleared";
    EXPECT_EQ(std::rand(), next) << "every other rand() user sees the reset sequence";

    std::vector<int> none{1};
    RandomHelper::getInstance()->randomPermutation(0, none);
    RandomHelper::getInstance()->randomPermutation(-3, none);
    EXPECT_EQ(none, (std::vector<int>{1}));
    RandomHelper::setClock(nullptr);
}

TEST(GameLib, TipsComeFromTheirTextRanges) {
    LanguageText* texts = LanguageText::getInstance();
    // The texts reach past both tip ranges, so a tip from outside still parses as a number and
    // fails at the bounds.
    for (unsigned id = 10040; id <= 10210; ++id) {
        texts->setText(id, std::to_string(id));
    }
    for (int i = 0; i < 300; ++i) {
        const int loading = std::stoi(GameLib::getInstance()->randomLoadingTip());
        ASSERT_GE(loading, 10050);
        ASSERT_LE(loading, 10100);
        EXPECT_EQ(GameLib::getInstance()->getLoadingTip(), std::to_string(loading));
        const int notify = std::stoi(GameLib::getInstance()->randomNotifyTip());
        ASSERT_GE(notify, 10191);
        ASSERT_LE(notify, 10200);
    }
}

} // namespace
