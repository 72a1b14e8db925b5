#include "actions/GEAnimate.h"

#include "../nodes/SpriteTestSupport.h"
#include "base/GEArray.h"
#include "nodes/GEActionManager.h"
#include "nodes/GEAnimation.h"
#include "nodes/GEDirector.h"
#include "nodes/GESprite.h"
#include "nodes/GESpriteFrame.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

using namespace ge;

namespace {

// The sprite shows frame i of the test animations as the region at x = 10 i; its own picture before
// any animation sits at x = 100 and reads as -1.
class AnimateTest : public spritetest::SpriteSceneTest {
protected:
    void SetUp() override {
        SpriteSceneTest::SetUp();
        texture = spritetest::solidTexture(128, 16, 255, 255, 255);
        sprite = GESprite::createWithTexture(texture);
        sprite->setTextureRect(GERect(100, 0, 8, 8));
        manager = director->getActionManager();
    }

    GEAnimation* animation(int frames, unsigned int loops, bool restore) {
        GEArray* spriteFrames = GEArray::create();
        for (int i = 0; i < frames; ++i) {
            spriteFrames->addObject(GESpriteFrame::createWithTexture(texture, GERect(10.0f * i, 0, 8, 8)));
        }
        GEAnimation* made = GEAnimation::createWithSpriteFrames(spriteFrames, 0.1f);
        made->setLoops(loops);
        made->setRestoreOriginalFrame(restore);
        return made;
    }
    // One loop of frames i = 0, 1, ... of the given delay units each, 0.1 s a unit.
    GEAnimation* weighted(const std::vector<float>& units) {
        GEArray* steps = GEArray::create();
        for (size_t i = 0; i < units.size(); ++i) {
            GEAnimationFrame* step = new GEAnimationFrame();
            step->initWithSpriteFrame(
                GESpriteFrame::createWithTexture(texture, GERect(10.0f * static_cast<float>(i), 0, 8, 8)), units[i],
                nullptr);
            steps->addObject(step);
            step->release();
        }
        return GEAnimation::create(steps, 0.1f, 1);
    }
    int shownFrame() const {
        const float x = sprite->getTextureRect().origin.x;
        return x == 100.0f ? -1 : static_cast<int>(x / 10.0f);
    }

    GETexture2D* texture = nullptr;
    GESprite* sprite = nullptr;
    GEActionManager* manager = nullptr;
};

// A library-style animate: it replaces only `update` and shows the due frame's index in a log.
class LoggingAnimate : public GEAnimate {
public:
    void update(float t) override {
        if (GEAnimationFrame* frame = nextFrameDue(t)) {
            shown.push_back(frame->getSpriteFrame()->getRect().origin.x);
            loops.push_back(m_executedLoops);
        }
    }
    std::vector<float> shown;
    std::vector<unsigned int> loops;
};

TEST_F(AnimateTest, LargeTimeStepsShowEveryFrameOfALoopInOrderAndRestoreTheOriginalFrame) {
    struct Case {
        const char* name;
        unsigned int loops;
        bool restore;
        float step;
        std::vector<int> shown; // after each frame of the manager, until the action is gone
    };
    const std::vector<Case> cases = {
        // Steps of 1.6 frames: the frames fall behind the clock and still come one per update, in order.
        {"one loop, steps longer than a frame", 1, false, 0.16f, {0, 1, 2, 3, 4}},
        {"two loops", 2, false, 0.12f, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4}},
        // A new loop starts from its first frame even when the last loop's frames were not all shown.
        {"two loops, steps of three frames", 2, false, 0.3f, {0, 1, 0, 1, 2}},
        // The last frame is shown and the original one put back in the frame the action ends.
        {"restoring the original frame", 1, true, 0.16f, {0, 1, 2, 3, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sprite->setTextureRect(GERect(100, 0, 8, 8));
        GEAnimate* animate = GEAnimate::create(animation(5, c.loops, c.restore));
        ASSERT_NE(animate, nullptr);
        EXPECT_FLOAT_EQ(animate->getDuration(), 0.5f * static_cast<float>(c.loops));
        manager->addAction(animate, sprite, false);
        std::vector<int> shown;
        for (int frame = 0; frame < 20 && manager->numberOfRunningActionsInTarget(sprite) > 0; ++frame) {
            manager->update(c.step);
            shown.push_back(shownFrame());
        }
        EXPECT_EQ(shown, c.shown);
    }
}

// An animation that counts how often its frame list is asked for.
class CountingAnimation : public GEAnimation {
public:
    GEArray* getFrames() const override {
        ++reads;
        return GEAnimation::getFrames();
    }
    mutable int reads = 0;
};

// Steps shorter than a frame: each frame shows at the first step at or past its time, and the steps
// in between, where no frame is due, leave the frame list alone.
TEST_F(AnimateTest, StepsBetweenFramesShowEachFrameOnTimeAndReadTheFrameListOnlyWhenOneIsDue) {
    GEArray* spriteFrames = GEArray::create();
    for (int i = 0; i < 4; ++i) {
        spriteFrames->addObject(GESpriteFrame::createWithTexture(texture, GERect(10.0f * i, 0, 8, 8)));
    }
    auto* counted = new CountingAnimation();
    ASSERT_TRUE(counted->initWithSpriteFrames(spriteFrames, 0.1f));
    LoggingAnimate animate;
    ASSERT_TRUE(animate.initWithAnimation(counted));
    counted->release();
    animate.startWithTarget(sprite);
    counted->reads = 0;
    for (float t : {0.0f, 0.05f, 0.2f, 0.2499f, 0.25f, 0.3f, 0.4999f, 0.5f, 0.74f, 0.75f, 0.9f, 0.99f}) {
        animate.update(t);
    }
    EXPECT_EQ(animate.shown, std::vector<float>({0.0f, 10.0f, 20.0f, 30.0f}));
    EXPECT_EQ(counted->reads, 4);
}

// The next frame's time is kept in the action: a restart half-way, a new loop and an init with another
// animation each start again from the first frame and its time, and the frames come as on a first run.
TEST_F(AnimateTest, ARestartALoopOrANewAnimationStartsAgainFromTheFirstFrameOnTime) {
    LoggingAnimate animate;
    ASSERT_TRUE(animate.initWithAnimation(weighted({1.0f, 2.0f, 1.0f})));
    const std::vector<float> steps = {0.0f, 0.2f, 0.25f, 0.5f, 0.74f, 0.75f, 0.9f};
    const std::vector<float> oneRun = {0.0f, 10.0f, 20.0f};
    animate.startWithTarget(sprite);
    for (float t : {0.0f, 0.3f}) {
        animate.update(t);
    }
    EXPECT_EQ(animate.getNextFrame(), 2);
    animate.shown.clear();
    animate.startWithTarget(sprite);
    EXPECT_EQ(animate.getNextFrame(), 0);
    for (float t : steps) {
        animate.update(t);
    }
    EXPECT_EQ(animate.shown, oneRun) << "a restart half-way";

    // Two loops of three frames each a third of a loop: the second loop begins at t = 0.5.
    ASSERT_TRUE(animate.initWithAnimation(animation(3, 2, false)));
    EXPECT_EQ(animate.getNextFrame(), 0);
    animate.shown.clear();
    animate.loops.clear();
    animate.startWithTarget(sprite);
    for (float t : {0.0f, 0.1f, 0.17f, 0.2f, 0.34f, 0.45f, 0.5f, 0.6f, 0.67f, 0.84f, 0.99f}) {
        animate.update(t);
    }
    EXPECT_EQ(animate.shown, std::vector<float>({0, 10, 20, 0, 10, 20})) << "another animation, two loops";
    EXPECT_EQ(animate.loops, std::vector<unsigned int>({0, 0, 0, 1, 1, 1}));

    // A copy plays from its own first frame whatever the original has shown.
    GEAnimate* copy = static_cast<GEAnimate*>(animate.copy());
    copy->startWithTarget(sprite);
    std::vector<int> copied;
    for (float t : {0.0f, 0.1f, 0.17f, 0.34f}) {
        copy->update(t);
        copied.push_back(shownFrame());
    }
    EXPECT_EQ(copied, std::vector<int>({0, 0, 1, 2}));
    copy->release();
}

// Split times that go back (a frame of negative delay units) are still searched to the end: the first
// frame from the next one on whose time has come is shown, even behind one whose time has not.
TEST_F(AnimateTest, AFrameOfNegativeDelayLetsALaterFrameBeDueBeforeAnEarlierOne) {
    LoggingAnimate animate;
    ASSERT_TRUE(animate.initWithAnimation(weighted({1.0f, -0.5f, 1.0f})));
    const std::vector<float>& split = animate.getSplitTimes();
    ASSERT_EQ(split.size(), 3u);
    EXPECT_FLOAT_EQ(split[1], 1.0f / 1.5f);
    EXPECT_FLOAT_EQ(split[2], 0.5f / 1.5f);
    animate.startWithTarget(sprite);
    for (float t : {0.0f, 0.4f, 0.5f, 0.9f}) {
        animate.update(t);
    }
    EXPECT_EQ(animate.shown, std::vector<float>({0.0f, 20.0f}));
}

TEST_F(AnimateTest, SplitTimesStopRestoresCopiesReversesAndSubclassesKeepTheirState) {
    // Frames of 1, 2 and 1 delay units: due at 0, a quarter and three quarters of the loop.
    GEAnimation* uneven = weighted({1.0f, 2.0f, 1.0f});
    uneven->setRestoreOriginalFrame(true);
    GEAnimate* animate = GEAnimate::create(uneven);
    EXPECT_EQ(animate->getSplitTimes(), std::vector<float>({0.0f, 0.25f, 0.75f}));
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f);

    // Stopped half-way, the sprite gets its own picture back.
    animate->startWithTarget(sprite);
    animate->update(0.0f);
    animate->update(0.5f);
    EXPECT_EQ(shownFrame(), 1);
    EXPECT_EQ(animate->getNextFrame(), 2);
    animate->stop();
    EXPECT_EQ(shownFrame(), -1);

    // Without the restore flag the last frame stays.
    GEAnimate* keeping = GEAnimate::create(animation(3, 1, false));
    manager->addAction(keeping, sprite, false);
    for (int frame = 0; frame < 5; ++frame) {
        manager->update(0.1f);
    }
    EXPECT_EQ(shownFrame(), 2);

    // The reverse shows the frames backwards; copies and reverses are plain GEAnimate objects.
    GEFiniteTimeAction* reverse = animate->reverse();
    ASSERT_NE(reverse, nullptr);
    EXPECT_EQ(typeid(*reverse), typeid(GEAnimate));
    EXPECT_TRUE(static_cast<GEAnimate*>(reverse)->getAnimation()->getRestoreOriginalFrame());
    reverse->startWithTarget(sprite);
    std::vector<int> backwards;
    for (float t : {0.0f, 0.3f, 0.9f}) {
        reverse->update(t);
        backwards.push_back(shownFrame());
    }
    EXPECT_EQ(backwards, std::vector<int>({2, 1, 0}));

    LoggingAnimate* logging = new LoggingAnimate();
    ASSERT_TRUE(logging->initWithAnimation(animation(3, 2, false)));
    GEObject* copy = logging->copy();
    EXPECT_EQ(typeid(*copy), typeid(GEAnimate));
    EXPECT_EQ(static_cast<GEAnimate*>(copy)->getAnimation(), logging->getAnimation());
    copy->release();
    auto* reversed = logging->reverse();
    EXPECT_EQ(typeid(*reversed), typeid(GEAnimate));
    logging->startWithTarget(sprite);
    const int before = shownFrame();
    for (float t : {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f}) {
        logging->update(t);
    }
    EXPECT_EQ(logging->shown, std::vector<float>({0, 10, 20, 0, 10, 20}));
    EXPECT_EQ(logging->loops, std::vector<unsigned int>({0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(shownFrame(), before) << "the subclass showed nothing on the sprite itself";
    logging->release();

    EXPECT_EQ(GEAnimate::create(nullptr), nullptr);
}

} // namespace
