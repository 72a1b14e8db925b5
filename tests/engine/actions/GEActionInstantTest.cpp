/*
 * Steps instant actions (show, hide, call-function, flip) through the action manager by hand and
 * checks what they leave behind. In the first fixture a bare running node carries the actions and
 * a recording receiver notes what was called, so each test adds an action, calls the manager's
 * update with a fixed time and reads the result. The flip tests use the sprite scene fixture
 * instead and send their actions straight to the manager. Throughout, an action acts in the first
 * update after it was added and is gone from its node afterwards, and copies and reverses are
 * checked for their exact class.
 */
#include "actions/GEActionInstant.h"

#include "../nodes/SpriteTestSupport.h"
#include "RecordingAction.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionMotion.h"
#include "nodes/GEActionManager.h"
#include "nodes/GEDirector.h"
#include "nodes/GENode.h"
#include "nodes/GESprite.h"
#include "platform/SoundEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

using namespace ge;
using testsupport::ActionLog;

namespace {

// The object the call-function actions call; it can stop every action of a node when called.
class Receiver : public GEObject {
public:
    void call() { calls.push_back("call"); }
    // The call is noted before the stop, so the log holds it whatever stopping the actions does to
    // the one now running.
    void callWithNode(GENode* node) {
        calls.push_back("node");
        nodes.push_back(node);
        // This stop arrives while the manager is still stepping the action that made the call.
        if (stopAllOf) {
            stopAllOf->stopAllActions();
        }
    }
    void callWithData(GENode* node, void* data) {
        calls.push_back("data");
        nodes.push_back(node);
        datas.push_back(data);
    }

    std::vector<std::string> calls;
    // Kept for comparing addresses only; the receiver does not retain the nodes it was given.
    std::vector<GENode*> nodes;
    std::vector<void*> datas;
    // Null means that callWithNode only records.
    GENode* stopAllOf = nullptr;
};

// A library-style instant action: it replaces only `update`.
class Marker : public GEActionInstant {
public:
    // The time is ignored; only the number of updates counts.
    void update(float) override { ++marks; }
    int marks = 0;
};

// Each test gets a fresh running node and a receiver with empty logs. The receiver comes from new,
// so the fixture owns one reference and gives it back in TearDown, while the node is left to its
// create function and is only entered and exited.
class InstantTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = GEDirector::sharedDirector()->getActionManager();
        node = GENode::create();
        node->onEnter(); // running: its actions are not paused
        receiver = new Receiver();
    }
    void TearDown() override {
        // Drops the fixture's own reference only; a call-function action that still exists holds
        // one of its own.
        receiver->release();
        node->onExit();
        GEDirector::sharedDirector()->purgeDirector();
    }

    GEActionManager* manager = nullptr;
    GENode* node = nullptr;
    Receiver* receiver = nullptr;
};

// Each row starts from the opposite of the visibility it expects, so an action that did nothing
// would fail. For "reverse of show hides" the node is visible before, still visible after
// runAction, and hidden after one update of 0.1.
TEST_F(InstantTest, ShowHideAndTheirReversesActInTheNextFrameAndAreRemoved) {
    struct Case {
        const char* name;
        // The table does not retain its actions; all of them are created before the first row
        // runs.
        GEFiniteTimeAction* action;
        bool visibleBefore;
        bool visibleAfter;
    };
    const std::vector<Case> cases = {
        {"show", GEShow::create(), false, true},
        {"hide", GEHide::create(), true, false},
        {"reverse of show hides", GEShow::create()->reverse(), true, false},
        {"reverse of hide shows", GEHide::create()->reverse(), false, true},
        {"copy of hide hides", static_cast<GEFiniteTimeAction*>(GEHide::create()->copy()->autorelease()), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node->setVisible(c.visibleBefore);
        node->runAction(c.action);
        EXPECT_EQ(node->isVisible(), c.visibleBefore) << "nothing happens before the next frame";
        manager->update(0.1f);
        EXPECT_EQ(node->isVisible(), c.visibleAfter);
        EXPECT_EQ(node->numberOfRunningActions(), 0u);
    }
}

TEST_F(InstantTest, CallFunctionsCallOnceWithTheNodeAndTheirData) {
    int data = 7;
    node->runAction(GECallFunc::create(receiver, callfunc_selector(Receiver::call)));
    node->runAction(GECallFuncN::create(receiver, callfuncN_selector(Receiver::callWithNode)));
    node->runAction(GECallFuncND::create(receiver, callfuncND_selector(Receiver::callWithData), &data));
    EXPECT_TRUE(receiver->calls.empty());
    // One frame is enough for all three calls. The two further frames would add extra entries if
    // an action fired again.
    for (int frame = 0; frame < 3; ++frame) {
        manager->update(0.1f);
    }
    EXPECT_EQ(receiver->calls, std::vector<std::string>({"call", "node", "data"}));
    // There are two entries, not three, because the plain call receives no node; for the same
    // reason only one data pointer is logged.
    EXPECT_EQ(receiver->nodes, std::vector<GENode*>({node, node}));
    EXPECT_EQ(receiver->datas, std::vector<void*>({&data}));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

// The callback sits between a move of 0.5 s and a delay of 1 s, so the sequence has to pass over a
// step without length and go on, without calling it again during the delay.
TEST_F(InstantTest, CallbackInsideASequenceIsCalledExactlyOnce) {
    GENode* other = GENode::create();
    other->onEnter();
    node->runAction(GESequence::create(GEMoveBy::create(0.5f, GEPoint(10.0f, 0.0f)),
                                       GECallFuncN::create(receiver, callfuncN_selector(Receiver::callWithNode)),
                                       GEDelayTime::create(1.0f), nullptr));
    // 20 frames of 0.1 s make 2 s, which is more than the 1.5 s the sequence lasts.
    for (int frame = 0; frame < 20; ++frame) {
        manager->update(0.1f);
    }
    EXPECT_EQ(receiver->calls, std::vector<std::string>({"node"}));
    EXPECT_EQ(receiver->nodes, std::vector<GENode*>({node})) << "the node the sequence runs on";
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    other->onExit();
}

// The callback stops all actions of the node it runs on, including the action that is calling it
// and a sibling added after it. This is tried with the call alone and as the middle step of a
// sequence.
TEST_F(InstantTest, CallbackThatStopsAllActionsOfItsNodeIsSafe) {
    struct Case {
        const char* name;
        bool inSequence;
    };
    for (const Case& c : {Case{"alone", false}, Case{"inside a sequence", true}}) {
        SCOPED_TRACE(c.name);
        receiver->calls.clear();
        receiver->stopAllOf = node;
        GECallFuncN* call = GECallFuncN::create(receiver, callfuncN_selector(Receiver::callWithNode));
        ActionLog log;
        GEAction* action = call;
        if (c.inSequence) {
            // The first step has no length, so the call is reached early, and the last step lasts
            // 1 s, so the sequence cannot have ended by itself within the frames below.
            action = GESequence::create(testsupport::RecordingInterval::make("A", &log, 0.0f), call,
                                        testsupport::RecordingInterval::make("B", &log, 1.0f), nullptr);
        }
        GEAction* sibling = GEMoveBy::create(1.0f, GEPoint(1.0f, 0.0f));
        node->runAction(action);
        node->runAction(sibling);
        // Read after both actions were added, so it includes whatever the manager holds on the
        // node, and a lower count later shows that this was released.
        const unsigned int nodeCount = node->retainCount();
        // Four frames cover 0.4 s, while the sibling needs 1 s. That no action is left afterwards
        // is therefore due to the stop, not to the actions running out.
        for (int frame = 0; frame < 4; ++frame) {
            manager->update(0.1f);
        }
        EXPECT_EQ(receiver->calls, std::vector<std::string>({"node"}));
        EXPECT_EQ(node->numberOfRunningActions(), 0u);
        EXPECT_LT(node->retainCount(), nodeCount) << "the manager let go of the node";
        if (c.inSequence) {
            // The sequence goes on with its step after the call; nothing runs twice.
            EXPECT_EQ(testsupport::countEntries(log, "A.update 1.00"), 1u);
        }
    }
}

TEST_F(InstantTest, CopiesAndReversesOfLibraryActionsArePlainEngineActions) {
    Marker* marker = new Marker();
    marker->setTag(4);
    GEObject* copy = marker->copy();
    // Compares the exact class. A cast to the base would succeed for a Marker as well and could
    // not tell the two apart.
    EXPECT_EQ(typeid(*copy), typeid(GEActionInstant));
    EXPECT_EQ(static_cast<GEAction*>(copy)->getTag(), 4);
    GEFiniteTimeAction* reverse = marker->reverse();
    EXPECT_EQ(typeid(*reverse), typeid(GEActionInstant));

    // The library's instant actions run through the base's step and done rule.
    node->runAction(marker);
    manager->update(0.1f);
    EXPECT_EQ(marker->marks, 1);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    // The copy belongs to the caller and is released here, unlike the reverse, which is not
    // released.
    copy->release();
    marker->release();
}

TEST_F(InstantTest, CallFunctionCopiesCallTheSameFunctionAndShareOneTypeId) {
    // The receiver serves both as the object to call and as the data, so the data log must hold
    // the receiver itself.
    GECallFuncND* original = GECallFuncND::create(receiver, callfuncND_selector(Receiver::callWithData), receiver);
    const unsigned int receiverCount = receiver->retainCount();
    auto* copy = static_cast<GECallFuncND*>(original->copy());
    EXPECT_EQ(receiver->retainCount(), receiverCount + 1) << "the copy retains the object it calls";
    EXPECT_EQ(copy->getTargetCallback(), receiver);
    auto* reversed = original->reverse();
    EXPECT_EQ(typeid(*reversed), typeid(GECallFuncND));
    node->runAction(copy);
    manager->update(0.1f);
    EXPECT_EQ(receiver->datas, std::vector<void*>({receiver}));
    copy->release();

    // Two different call-function classes report the same id, the hash of one type name that both
    // share.
    const unsigned int id = audio::typeNameHash("N2ge10GECallFuncE");
    EXPECT_EQ(original->getClassTypeInfo(), id);
    // The null function does no harm, as this action is only asked for its id and never run.
    EXPECT_EQ(GECallFuncN::create(receiver, nullptr)->getClassTypeInfo(), id);

    EXPECT_EQ(GECallFunc::create(nullptr, callfunc_selector(Receiver::call)), nullptr)
        << "a function without an object to call it on";
}

// A library-style flip: it replaces only `update`.
class CountingFlipX : public GEFlipX {
public:
    // Counts first and then passes on to the base, so the sprite's flag is still set.
    void update(float t) override {
        ++flips;
        GEFlipX::update(t);
    }
    int flips = 0;
};

using FlipTest = spritetest::SpriteSceneTest;

// The steps build on each other: each one starts from the flags the earlier ones left. Flip x, for
// example, goes to true, back to false through the reverse, and stays false until the copy near
// the end sets it again.
TEST_F(FlipTest, FlipsSetTheSpritesFlagsAndReverseToTheOppositeFlag) {
    GEActionManager* manager = director->getActionManager();
    GESprite* sprite = GESprite::createWithTexture(spritetest::solidTexture(4, 4, 255, 0, 0));
    GENode* plain = GENode::create();
    // Hands the action to the manager directly instead of through runAction, since the test does
    // not enter these nodes itself, and expects one update to finish it.
    auto run = [&](GENode* target, GEFiniteTimeAction* action) {
        manager->addAction(action, target, false);
        manager->update(0.1f);
        EXPECT_EQ(manager->numberOfRunningActionsInTarget(target), 0u) << "done in its first step";
    };

    run(sprite, GEFlipX::create(true));
    EXPECT_TRUE(sprite->isFlipX());
    EXPECT_FALSE(sprite->isFlipY());
    run(sprite, GEFlipY::create(true));
    EXPECT_TRUE(sprite->isFlipY());
    run(sprite, GEFlipX::create(true)->reverse());
    EXPECT_FALSE(sprite->isFlipX()) << "the reverse of a flip to true flips back";
    run(sprite, GEFlipY::create(true)->reverse());
    EXPECT_FALSE(sprite->isFlipY());
    run(sprite, static_cast<GEFiniteTimeAction*>(GEFlipY::create(true)->copy()->autorelease()));
    EXPECT_TRUE(sprite->isFlipY()) << "a copy keeps its flag";
    run(plain, GEFlipX::create(true)); // a node that is not a sprite is left alone

    CountingFlipX* counting = new CountingFlipX();
    counting->initWithFlipX(true);
    GEObject* copy = counting->copy();
    EXPECT_EQ(typeid(*copy), typeid(GEFlipX));
    GEFiniteTimeAction* reverse = counting->reverse();
    EXPECT_EQ(typeid(*reverse), typeid(GEFlipX));
    run(sprite, static_cast<GEFiniteTimeAction*>(copy));
    EXPECT_TRUE(sprite->isFlipX());
    run(sprite, reverse);
    EXPECT_FALSE(sprite->isFlipX());
    run(sprite, counting);
    // The copy and the reverse ran before this without adding to the count, so only the object's
    // own run went through the counting update.
    EXPECT_EQ(counting->flips, 1);
    EXPECT_TRUE(sprite->isFlipX());
    copy->release();
    counting->release();
}

} // namespace
