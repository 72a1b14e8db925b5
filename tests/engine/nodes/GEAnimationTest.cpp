/*
 * Checks how an animation's timing follows from its steps, what copies and re-paced plays share
 * with their source, and how animations are held by name in caches. Sprite frames are wrapped into
 * steps of one delay unit each, or steps with chosen units are passed in directly, and the
 * duration is the sum of units times the unit length. The fixture's helpers hand out autoreleased
 * objects, so those stay alive until the pool is popped after the test. The last test fills the
 * shared caches and empties them through the director's purge.
 */
#include "nodes/GEAnimation.h"

#include "base/GEArray.h"
#include "base/GEAutoreleasePool.h"
#include "base/GEDictionary.h"
#include "base/GEString.h"
#include "nodes/GEAnimationCache.h"
#include "nodes/GEDirector.h"
#include "nodes/GESpriteFrame.h"
#include "nodes/GESpriteFrameCache.h"

#include <gtest/gtest.h>

#include <string>

using namespace ge;

namespace {

class AnimationTest : public ::testing::Test {
protected:
    // Popping the pool releases the autoreleased objects of the test. Until then the pool's
    // reference is part of any retain count a test reads.
    void TearDown() override { GEPoolManager::sharedPoolManager()->pop(); }

    // No texture is needed because nothing is drawn; x only makes the rectangles of different
    // frames differ.
    static GESpriteFrame* frame(float x) { return GESpriteFrame::create(nullptr, GERect(x, 0, 8, 8)); }
    // The reference from new is handed to the pool, so callers must not release a step. An array
    // or animation that keeps it has to retain it.
    static GEAnimationFrame* step(float delayUnits) {
        GEAnimationFrame* f = new GEAnimationFrame();
        f->initWithSpriteFrame(frame(0), delayUnits, nullptr);
        f->autorelease();
        return f;
    }
};

} // namespace

TEST_F(AnimationTest, DurationsComeFromDelayUnitsAndTheUnitLength) {
    GEArray* spriteFrames = GEArray::create();
    for (int i = 0; i < 8; ++i) {
        spriteFrames->addObject(frame(static_cast<float>(i)));
    }
    // Each of the 8 frames becomes a step of 1 unit, so 8 units at 0.1 s give 0.8 s.
    GEAnimation* eight = GEAnimation::createWithSpriteFrames(spriteFrames, 0.1f);
    EXPECT_FLOAT_EQ(eight->getTotalDelayUnits(), 8);
    EXPECT_FLOAT_EQ(eight->getDuration(), 0.8f);
    EXPECT_EQ(eight->getLoops(), 1u);
    EXPECT_FALSE(eight->getRestoreOriginalFrame());
    ASSERT_EQ(eight->getFrames()->count(), 8u);
    GEAnimationFrame* third = static_cast<GEAnimationFrame*>(eight->getFrames()->objectAtIndex(2));
    EXPECT_EQ(third->getSpriteFrame(), spriteFrames->objectAtIndex(2));
    EXPECT_FLOAT_EQ(third->getDelayUnits(), 1);
    EXPECT_EQ(third->getUserInfo(), nullptr);

    // 1 + 2 + 1 = 4 units at 0.05 s give 0.2 s. The 3 loops do not enter the duration, which is
    // that of a single pass.
    GEAnimation* steps = GEAnimation::create(GEArray::create(step(1), step(2), step(1), nullptr), 0.05f, 3);
    EXPECT_FLOAT_EQ(steps->getTotalDelayUnits(), 4);
    EXPECT_FLOAT_EQ(steps->getDuration(), 0.2f);
    EXPECT_EQ(steps->getLoops(), 3u);

    // Null arrays give empty animations; elements of the wrong kind are left out.
    EXPECT_EQ(GEAnimation::createWithSpriteFrames(nullptr, 0.1f)->getFrames()->count(), 0u);
    // The message is printed while the animation is being built, so capturing has to start before
    // the create call.
    testing::internal::CaptureStdout();
    GEAnimation* mixed = GEAnimation::createWithSpriteFrames(GEArray::create(frame(0), GEString::create("x"), nullptr));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(mixed->getFrames()->count(), 1u);
    EXPECT_FLOAT_EQ(mixed->getTotalDelayUnits(), 1);
    EXPECT_NE(log.find("element 1 is not a sprite frame"), std::string::npos) << log;
}

// Two depths of copying: an animation's copy has its own list holding the same step objects, while
// a step's copy duplicates its sprite frame and user info.
TEST_F(AnimationTest, CopiesShareStepsWhileStepCopiesCopyTheirFrame) {
    GEAnimationFrame* first = step(1);
    GEDictionary* info = GEDictionary::create();
    info->setObject(GEString::create("hit"), "event");
    first->setUserInfo(info);
    GEAnimation* animation = GEAnimation::create(GEArray::create(first, step(2), nullptr), 0.1f, 2);
    animation->setRestoreOriginalFrame(true);

    // copy() returns a reference the caller owns, hence the release below.
    GEAnimation* copy = static_cast<GEAnimation*>(animation->copy());
    EXPECT_TRUE(copy->getRestoreOriginalFrame());
    EXPECT_EQ(copy->getLoops(), 2u);
    EXPECT_FLOAT_EQ(copy->getDelayPerUnit(), 0.1f);
    EXPECT_NE(copy->getFrames(), animation->getFrames());
    // Changed through the original after copying: the copy reads 5 instead of 1 only because both
    // lists hold the same object.
    first->setDelayUnits(5);
    EXPECT_FLOAT_EQ(static_cast<GEAnimationFrame*>(copy->getFrames()->objectAtIndex(0))->getDelayUnits(), 5)
        << "the copy shares the steps";
    copy->release();

    GEAnimationFrame* stepCopy = static_cast<GEAnimationFrame*>(first->copy());
    EXPECT_FLOAT_EQ(stepCopy->getDelayUnits(), 5);
    ASSERT_NE(stepCopy->getSpriteFrame(), nullptr);
    EXPECT_NE(stepCopy->getSpriteFrame(), first->getSpriteFrame());
    // The frames are different objects, so their rectangles are compared by value.
    EXPECT_TRUE(stepCopy->getSpriteFrame()->getRect().equals(first->getSpriteFrame()->getRect()));
    ASSERT_NE(stepCopy->getUserInfo(), nullptr);
    EXPECT_NE(stepCopy->getUserInfo(), info);
    EXPECT_EQ(stepCopy->getUserInfo()->valueForKey("event")->getString(), "hit");
    stepCopy->release();
}

TEST_F(AnimationTest, APlayOfASharedCutTakesItsStepsAtAPaceOfItsOwn) {
    GEAnimationFrame* first = step(1);
    GEAnimationFrame* second = step(2);
    GEAnimation* cut = GEAnimation::create(GEArray::create(first, second, nullptr), 0.1f, 2);
    cut->setRestoreOriginalFrame(true);

    // Only the pace is replaced: 3 units at 0.25 s last 0.75 s, where the cut itself takes 0.3 s.
    // Loops and the restore flag come from the cut.
    GEAnimation* play = GEAnimation::createWithStepsOf(cut, 0.25f);
    ASSERT_NE(play, nullptr);
    EXPECT_FLOAT_EQ(play->getDelayPerUnit(), 0.25f);
    EXPECT_FLOAT_EQ(play->getTotalDelayUnits(), 3);
    EXPECT_FLOAT_EQ(play->getDuration(), 0.75f);
    EXPECT_EQ(play->getLoops(), 2u);
    EXPECT_TRUE(play->getRestoreOriginalFrame());
    ASSERT_NE(play->getFrames(), cut->getFrames()) << "a list of its own";
    ASSERT_EQ(play->getFrames()->count(), 2u);
    EXPECT_EQ(play->getFrames()->objectAtIndex(0), first) << "the same steps";
    EXPECT_EQ(play->getFrames()->objectAtIndex(1), second);

    // Growing the play's list shows that the lists are separate, although the steps in them are
    // shared.
    play->getFrames()->addObject(step(4));
    EXPECT_EQ(cut->getFrames()->count(), 2u) << "the cut's list is left as it was";
    EXPECT_FLOAT_EQ(cut->getDelayPerUnit(), 0.1f);

    // A source without steps still gives an animation, of zero length, whereas a null source gives
    // null.
    GEAnimation* empty = GEAnimation::createWithStepsOf(GEAnimation::create(nullptr, 0.1f), 0.5f);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getFrames()->count(), 0u);
    EXPECT_FLOAT_EQ(empty->getDuration(), 0.0f);
    EXPECT_EQ(GEAnimation::createWithStepsOf(nullptr, 0.1f), nullptr);
}

TEST_F(AnimationTest, CacheKeepsTheLastAnimationOfAName) {
    GEAnimationCache* cache = GEAnimationCache::sharedAnimationCache();
    GEAnimation* first = GEAnimation::createWithSpriteFrames(GEArray::create(frame(0), nullptr), 0.1f);
    GEAnimation* second = GEAnimation::createWithSpriteFrames(GEArray::create(frame(1), nullptr), 0.1f);
    cache->addAnimation(first, "walk");
    // The second add under the same name replaces the first entry.
    cache->addAnimation(second, "walk");
    EXPECT_EQ(cache->animationByName("walk"), second);
    EXPECT_EQ(cache->animationByName("run"), nullptr);
    // One reference is the pool's, the other the cache's.
    EXPECT_EQ(second->retainCount(), 2u) << "the cache retains what it holds";

    // The game's own caches: made with new and init, freed by release.
    GEAnimationCache* own = new GEAnimationCache();
    // A lookup must already work before init() and find nothing.
    EXPECT_EQ(own->animationByName("walk"), nullptr);
    EXPECT_TRUE(own->init());
    // The shared cache has dropped this animation, but the pool still keeps it alive.
    own->addAnimation(first, "walk");
    EXPECT_EQ(own->animationByName("walk"), first);
    own->release();
}

TEST(EngineCaches, TheDirectorsPurgeEmptiesTheFrameAndAnimationCaches) {
    GEAnimationCache::sharedAnimationCache()->addAnimation(GEAnimation::createWithSpriteFrames(nullptr), "idle");
    GEDictionary* sheet = GEDictionary::create();
    GEDictionary* frames = GEDictionary::create();
    // An empty description is enough to register a frame under this name, which is all the count
    // needs.
    frames->setObject(GEDictionary::create(), "blank.png");
    sheet->setObject(frames, "frames");
    ASSERT_TRUE(GESpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithDictionary(sheet, nullptr));
    // Exactly one frame before the purge makes the zero afterwards meaningful; it also requires
    // that no earlier test left frames behind.
    ASSERT_EQ(GESpriteFrameCache::sharedSpriteFrameCache()->frameCount(), 1u);

    GEDirector::sharedDirector()->purgeDirector();
    EXPECT_EQ(GEAnimationCache::sharedAnimationCache()->animationByName("idle"), nullptr);
    EXPECT_EQ(GESpriteFrameCache::sharedSpriteFrameCache()->frameCount(), 0u);
    // The checks above asked for the shared caches again after the director's purge, so they are
    // dropped here once more.
    GEAnimationCache::purgeSharedAnimationCache();
    GESpriteFrameCache::purgeSharedSpriteFrameCache();
}
