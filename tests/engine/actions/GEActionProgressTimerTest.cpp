// The progress action: a timer's percentage over the action's time, from where the timer stands (a full
// timer restarts from empty), and a target that is not a timer left alone.
#include "actions/GEActionProgressTimer.h"

#include "../nodes/SpriteTestSupport.h"
#include "nodes/GENode.h"
#include "nodes/GEProgressTimer.h"
#include "nodes/GESprite.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ge;

namespace {

using ProgressToTest = spritetest::SpriteSceneTest;

TEST_F(ProgressToTest, MovesTheTimerFromItsPercentageAndRestartsAFullOne) {
    struct Case {
        float start, to;
        std::vector<float> expected; // at t = 0, 0.25, 0.5, 1
    };
    const Case cases[] = {
        {100, 100, {0, 25, 50, 100}}, // a full timer runs its sweep again
        {40, 0, {40, 30, 20, 0}},
        {0, 80, {0, 20, 40, 80}},
        {10, 150, {10, 45, 80, 100}}, // the timer clamps what passes 100
    };
    GETexture2D* texture = spritetest::solidTexture(8, 8, 255, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << c.start << " to " << c.to);
        GEProgressTimer* timer = GEProgressTimer::create(GESprite::createWithTexture(texture));
        ASSERT_NE(timer, nullptr);
        timer->setPercentage(c.start);

        // Run the original and a copy side by side: a copy behaves like its source.
        GEProgressTo* original = GEProgressTo::create(2.0f, c.to);
        GEProgressTimer* other = GEProgressTimer::create(GESprite::createWithTexture(texture));
        other->setPercentage(c.start);
        GEProgressTo* copy = static_cast<GEProgressTo*>(original->copy()->autorelease());

        original->startWithTarget(timer);
        copy->startWithTarget(other);
        const float times[] = {0.0f, 0.25f, 0.5f, 1.0f};
        for (size_t i = 0; i < 4; ++i) {
            original->update(times[i]);
            copy->update(times[i]);
            EXPECT_FLOAT_EQ(timer->getPercentage(), c.expected[i]) << "t = " << times[i];
            EXPECT_FLOAT_EQ(other->getPercentage(), c.expected[i]) << "copy, t = " << times[i];
        }
        EXPECT_EQ(original->reverse(), nullptr);
    }

    // Stepping in time reaches the destination exactly when the duration is used up.
    GEProgressTimer* timer = GEProgressTimer::create(GESprite::createWithTexture(texture));
    GEProgressTo* action = GEProgressTo::create(1.0f, 60.0f);
    action->startWithTarget(timer);
    action->step(0.0f);
    action->step(0.5f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 30.0f);
    EXPECT_FALSE(action->isDone());
    action->step(0.5f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 60.0f);
    EXPECT_TRUE(action->isDone());

    // Any other node is refused and untouched.
    GENode* node = GENode::create();
    GEProgressTo* refused = GEProgressTo::create(1.0f, 50.0f);
    refused->startWithTarget(node);
    refused->update(0.5f);
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
}

} // namespace
