/*
 * Checks the sequence of values a rolling number shows on its way to a target, in both directions,
 * and the tick sound that the rolling numbers share. Values are compared step by step, so a change
 * to the rounding shows up here.
 */
#include "hud/ShiftyNumber.h"

#include "app/Sound.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> roll(int from, int to) {
    ShiftyNumber number;
    number.setValue(from);
    number.setTarget(to);
    std::vector<int> shown;
    // The cap ends the loop if a number never reaches its target.
    while (number.getShown() != to && shown.size() < 1000) {
        number.step(0.016f);
        shown.push_back(number.getShown());
    }
    return shown;
}

TEST(ShiftyNumber, RollsATenthOfTheGapThenSingleStepsThenJumpsTheLastTwo) {
    const std::vector<int> up = roll(0, 100);
    EXPECT_EQ(up.size(), 35u);
    // A tenth of the gap, rounded down: 100 gives 10, then 90 gives 9 (19), 81 gives 8 (27). Below
    // a gap of 20 the steps are 1, until 98 jumps to 100.
    EXPECT_EQ(std::vector<int>(up.begin(), up.begin() + 8), (std::vector<int>{10, 19, 27, 34, 40, 46, 51, 55}));
    EXPECT_EQ(up[up.size() - 2], 98);
    const std::vector<int> down = roll(0, -25);
    EXPECT_EQ(down.size(), 21u);
    EXPECT_EQ(std::vector<int>(down.begin(), down.begin() + 4), (std::vector<int>{-2, -4, -6, -7}));
    EXPECT_EQ(down[down.size() - 2], -23);
    EXPECT_EQ(roll(-2147483647 - 1, 2147483647).back(), 2147483647) << "the widest gap rolls without overflow";

    ShiftyNumber still;
    still.setValue(7);
    still.step(0.016f);
    EXPECT_EQ(still.getShown(), 7);
}

TEST(ShiftyNumber, RollingNumbersShareOneTickThatSoundsEverySecondChangingStep) {
    ShiftyNumber number;
    number.setSound("sound/tick.wav");
    number.setTarget(5);
    number.step(0.016f);
    // The count is static; the rolls in the test above have no sound and add nothing to it.
    EXPECT_EQ(ShiftyNumber::tickCount(), 1);
    EXPECT_FALSE(number.getSound()->isPlaying()) << "the first changing step is silent";
    number.step(0.016f);
    EXPECT_TRUE(number.getSound()->isPlaying()) << "the second plays the tick";
    ShiftyNumber silent;
    silent.setTarget(5);
    silent.step(0.016f);
    EXPECT_EQ(ShiftyNumber::tickCount(), 2) << "a number without a sound does not tick";
    number.setValue(9);
    number.step(0.016f);
    EXPECT_EQ(ShiftyNumber::tickCount(), 2) << "a number at its target does not tick";
}

} // namespace
