/*
 * Builds scene descriptions from text, turns their actions into engine actions, runs those on
 * nodes and checks which objects changed and which did not. Tests that run an action on a node
 * step time with frame(0.1f), while the fade, flip and hand-built modify checks call
 * startWithTarget and update directly. A name in an action can be looked up in the tree that built
 * it or in the tree it runs on, depending on the kind of action. Nodes that a removal or a pool
 * pop could free are retained while they are still to be read.
 */
#include "ActionKinds.h"

#include "ActionGroup.h"
#include "ColouredNode.h"
#include "DescriptionFixture.h"
#include "EventReceiver.h"
#include "Group.h"
#include "Sprite.h"
#include "base/GEArray.h"
#include "nodes/GEAnimation.h"
#include "nodes/GESpriteFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using GK::Action;
using GK::ActionGroup;
using GK::Object;
using gktest::actionText;
using gktest::childOfType;

using gktest::ColouredNode;

// A group that records the flips that reach it.
class FlipProbe : public GK::Group {
public:
    // Keeps one short text per call, such as "x1" for setFlipX(true), so the order of flips across
    // both axes can be checked. The base class is not called, so the probe itself is not flipped.
    void setFlipX(bool flip) override { flips.push_back(std::string("x") + (flip ? "1" : "0")); }
    void setFlipY(bool flip) override { flips.push_back(std::string("y") + (flip ? "1" : "0")); }
    std::vector<std::string> flips;
};

class Receiver : public GK::IEventReceiver {
public:
    bool onEvent(int sender, const GK::EventData& event) override {
        senders.push_back(sender);
        events.push_back(event);
        return true;
    }
    std::vector<int> senders;
    std::vector<GK::EventData> events;
};

// A long action that keeps a node busy, so that a stop shows.
ge::GEAction* busy() {
    // The duration of 100 far outlasts the two steps of 0.1 in the scope test, so a node left
    // without a running action must have been stopped and cannot simply have finished.
    auto* action = new ge::GEActionInterval();
    action->initWithDuration(100.0f);
    action->autorelease();
    return action;
}

std::string pingTrigger() {
    return "<begin=Trigger>\ntrigger_name=ping\n<begin=ActionGroup>\n<begin=Action>\naction_type=modify\nangle=90\n"
           "<end>\n<end>\n<end>\n";
}

// One scope: "box" and "only_<scope>", each with a "ping" trigger that turns it by 90 degrees, and a
// "holder" whose group holds the actions of the test.
std::string scopeText(const std::string& scope, const std::string& actions) {
    // With scope "a" the tree holds box, only_a and holder. The name box exists in both scopes and
    // only_a in one, so the object that is hit shows which scope was searched and in what order.
    // An empty actions text leaves holder with an empty group.
    return "<begin=Root>\nname=scene\n<begin=Group>\nname=box\n" + pingTrigger() + "<end>\n<begin=Group>\nname=only_" +
           scope + "\n" + pingTrigger() + "<end>\n<begin=Group>\nname=holder\n<begin=ActionGroup>\n" + actions +
           "<end>\n<end>\n<end>\n";
}

using ActionKindsTest = gktest::DescriptionTest;

// Runs an action described in scope A on a node outside A, so that the owner's scope and the
// target's scope differ. With target=box on B's holder, remove takes B.box, yet stop acts on
// A.box. On a plain node, which belongs to neither tree, remove and trigger use A's scope.
TEST_F(ActionKindsTest, ScopeRulesForRemoveVisibleStopAndTrigger) {
    struct Case {
        const char* lines;   // the action, built from scope A
        bool onPlainNode;    // run on a plain engine node, else on B's holder
        const char* reaches; // the one object it acts on, or "" for none
    };
    const std::vector<Case> cases = {
        {"action_type=remove\ntarget=box\n", false, "B.box"},       // the target's scope first
        {"action_type=remove\ntarget=only_a\n", false, "A.only_a"}, // then the owner's
        {"action_type=remove\ntarget=box\n", true, "A.box"},        // not an object: the owner's
        {"action_type=visible\nenable=0\ntarget=box\n", false, "B.box"},
        {"action_type=visible\nenable=0\ntarget=only_a\n", false, "A.only_a"},
        {"action_type=stop\ntarget=box\n", false, "A.box"}, // only the owner's scope
        {"action_type=stop\ntarget=only_b\n", false, ""},
        {"action_type=trigger\nobj_name=box\ntrigger_name=ping\n", false, "B.box"}, // only the target's
        {"action_type=trigger\nobj_name=only_a\ntrigger_name=ping\n", false, ""},
        {"action_type=trigger\nobj_name=box\ntrigger_name=ping\n", true, "A.box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lines) + (c.onPlainNode ? " on a plain node" : " on B's holder"));
        Object* a = create(scopeText("a", actionText(c.lines)), "ui/a.gk");
        Object* b = create(scopeText("b", ""), "ui/b.gk");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        a->collectTriggers();
        b->collectTriggers();
        // Looked up before the action runs, since a removed object could no longer be found by
        // name.
        std::map<std::string, Object*> candidates = {{"A.box", a->findObjectByName("box", 1)},
                                                     {"A.only_a", a->findObjectByName("only_a", 1)},
                                                     {"B.box", b->findObjectByName("box", 1)},
                                                     {"B.only_b", b->findObjectByName("only_b", 1)}};
        for (auto& candidate : candidates) {
            ASSERT_NE(candidate.second, nullptr) << candidate.first;
            candidate.second->retain(); // still readable after a removal
            // Gives each candidate something to stop; without it the count of running actions
            // would be 0 from the start and every object would look reached.
            candidate.second->runAction(busy());
        }

        Action* described = childOfType<Action>(childOfType<ActionGroup>(a->findObjectByName("holder", 1)));
        ASSERT_NE(described, nullptr);
        ge::GENode* plain = ge::GENode::create();
        plain->onEnter();
        ge::GENode* target = c.onPlainNode ? plain : b->findObjectByName("holder", 1);
        target->runAction(described->createCoreAction());
        frame(0.1f);
        frame(0.1f); // the actions a trigger starts on an object stepped earlier move in the next frame

        for (auto& candidate : candidates) {
            Object* object = candidate.second;
            // One condition covers all four kinds: remove clears the parent, visible with enable=0
            // hides, stop ends the busy action, and a fired trigger sets the rotation to exactly
            // 90. Checking it on each candidate also shows that the other objects were left alone.
            const bool reached = object->getParent() == nullptr || !object->isVisible() ||
                                 object->numberOfRunningActions() == 0 || object->getRotation() == 90.0f;
            EXPECT_EQ(reached, candidate.first == c.reaches) << candidate.first;
            object->release();
        }
        plain->onExit();
    }
}

TEST_F(ActionKindsTest, ARemoveBuiltOnceFromAnActionThatLeftItsGroupStillFindsItsScope) {
    // The remove leaves its group at the build and is freed there but for the engine action's hold.
    Object* root = create("<begin=Root>\n<begin=Group>\nname=victim\n<end>\n<begin=Group>\nname=holder\n"
                          "<begin=ActionGroup>\n" +
                          actionText("action_type=remove\ntarget=victim\naction_aud=1\n") + "<end>\n<end>\n<end>\n");
    ASSERT_NE(root, nullptr);
    ActionGroup* group = childOfType<ActionGroup>(root->findObjectByName("holder", 1));
    ASSERT_NE(group, nullptr);

    ge::GEFiniteTimeAction* remove = Object::_applyAction(group);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(group->getChildrenCount(), 0u);
    ge::GENode* plain = ge::GENode::create();
    // Nothing else is left to hold plain, which has no parent, so without this retain the pool pop
    // below would free it before the frame runs.
    plain->retain();
    plain->onEnter();
    plain->runAction(remove);                      // not an object: the name is looked up in the owner's scope
    ge::GEPoolManager::sharedPoolManager()->pop(); // the pool's hold on the built objects goes

    frame(0.1f);
    EXPECT_EQ(root->findObjectByName("victim", 1), nullptr) << "removed and freed";
    EXPECT_EQ(Object::_applyAction(group), nullptr) << "a second build plays nothing";
    plain->onExit();
    plain->release();

    // Through applyAction, the same description removes the victim once and its emptied group leaves.
    Object* again = create("<begin=Root>\n<begin=Group>\nname=victim\n<end>\n<begin=Group>\nname=holder\n"
                           "<begin=ActionGroup>\n" +
                               actionText("action_type=remove\ntarget=victim\naction_aud=1\n") +
                               actionText("action_type=remove\n") + "<end>\n<end>\n<end>\n",
                           "ui/again.gk");
    ASSERT_NE(again, nullptr);
    Object* holder = again->findObjectByName("holder", 1);
    // The second remove names no target, so it takes holder itself out of the tree; the retain
    // keeps holder readable for the getParent check.
    holder->retain();
    again->applyAction();
    ge::GEPoolManager::sharedPoolManager()->pop(); // the pool's hold on the built objects goes
    frame(0.1f);
    EXPECT_EQ(again->findObjectByName("victim", 1), nullptr);
    EXPECT_EQ(holder->getParent(), nullptr) << "an empty target name removes the node the action runs on";
    holder->release();
}

TEST_F(ActionKindsTest, FadesFlipsAndModifyReachObjectTrees) {
    struct FadeCase {
        const char* name;
        std::function<ge::GEFiniteTimeAction*()> make;
        std::vector<std::pair<float, int>> opacityAt;
    };
    // Opacity is the faded level times 255 with the fraction dropped, so halfway gives 127.5 and
    // then 127. A fade-out mirrors its range: 0.2 to 0.8 starts at (1 - 0.2) * 255 = 204 and ends
    // at (1 - 0.8) * 255 = 51. A level of 2.0 gives 510, whose low eight bits are 254.
    const std::vector<FadeCase> fades = {
        {"fade-in 0 to 1",
         [] { return Action::FadeIn::create(1.0f, 0.0f, 1.0f); },
         {{0.0f, 0}, {0.5f, 127}, {1.0f, 255}}},
        {"fade-out 0 to 1",
         [] { return Action::FadeOut::create(1.0f, 0.0f, 1.0f); },
         {{0.0f, 255}, {0.5f, 127}, {1.0f, 0}}},
        {"fade-out 0.2 to 0.8", [] { return Action::FadeOut::create(1.0f, 0.2f, 0.8f); }, {{0.0f, 204}, {1.0f, 51}}},
        {"fade-in 0.2 to 0.8", [] { return Action::FadeIn::create(1.0f, 0.2f, 0.8f); }, {{0.0f, 51}, {1.0f, 204}}},
        {"fade-in past full: the low eight bits",
         [] { return Action::FadeIn::create(1.0f, 0.0f, 2.0f); },
         {{1.0f, 254}}},
    };
    for (const FadeCase& c : fades) {
        SCOPED_TRACE(c.name);
        auto* group = new GK::Group();
        auto* child = new GK::Group();
        auto* coloured = new ColouredNode();
        coloured->autorelease();
        group->addChild(child);
        group->addChild(coloured);
        ge::GEFiniteTimeAction* fade = c.make();
        fade->startWithTarget(group);
        for (const auto& sample : c.opacityAt) {
            fade->update(sample.first);
            EXPECT_EQ(group->getOpacity(), sample.second) << "t " << sample.first;
            EXPECT_EQ(child->getOpacity(), sample.second) << "object children too";
            EXPECT_EQ(coloured->getOpacity(), sample.second) << "and coloured engine children";
        }
        auto* reversed = fade->reverse();
        // typeid compares the exact dynamic type, so the reverse has to be the engine's own fade
        // in the other direction and not one of the Action fades.
        EXPECT_EQ(typeid(*reversed),
                  typeid(*fade) == typeid(Action::FadeIn) ? typeid(ge::GEFadeOut) : typeid(ge::GEFadeIn));
    }
    // A fade on a node that is neither an object nor a sprite changes nothing.
    auto* plain = new ColouredNode();
    // 200 differs both from the default of 255 and from the 127 this fade would write at half
    // progress, so either value would show.
    plain->setOpacity(200);
    ge::GEFiniteTimeAction* fade = Action::FadeIn::create(1.0f, 0.0f, 1.0f);
    fade->startWithTarget(plain);
    fade->update(0.5f);
    EXPECT_EQ(plain->getOpacity(), 200);
    plain->release();

    // A flip on a group reaches each object child.
    auto* group = new GK::Group();
    auto* first = new FlipProbe();
    auto* second = new FlipProbe();
    group->addChild(first);
    group->addChild(second);
    // The casts give both elements one type, which the braced list needs for its type to be
    // deduced. X runs before Y, which fixes the order of the recorded texts: "x1" from true, then
    // "y0" from false.
    for (ge::GEFiniteTimeAction* flip : {static_cast<ge::GEFiniteTimeAction*>(Action::FlipX::create(true)),
                                         static_cast<ge::GEFiniteTimeAction*>(Action::FlipY::create(false))}) {
        flip->startWithTarget(group);
        flip->update(1.0f);
    }
    EXPECT_EQ(first->flips, std::vector<std::string>({"x1", "y0"}));
    EXPECT_EQ(second->flips, std::vector<std::string>({"x1", "y0"}));
    auto* flipBack = Action::FlipX::create(true)->reverse();
    EXPECT_EQ(typeid(*flipBack), typeid(ge::GEFlipX));

    // Modify sets only what it selects.
    auto* moved = new GK::Group();
    moved->setPosition(3.0f, 4.0f);
    moved->setScaleX(2.0f);
    moved->setScaleY(5.0f);
    Action::Modify* turn = Action::Modify::create("");
    turn->selectRotation(45.0f);
    turn->startWithTarget(moved);
    turn->update(1.0f);
    EXPECT_FLOAT_EQ(moved->getRotation(), 45.0f);
    EXPECT_FLOAT_EQ(moved->getPositionX(), 3.0f);
    EXPECT_FLOAT_EQ(moved->getScaleY(), 5.0f);
    // From a description, scale is set as a pair: scale_x=3 alone also writes scale_y as 0, while
    // the hand-built modify above left the scale of 5 as it was.
    Object* root = create("<begin=Root>\n<begin=Group>\nname=box\n<begin=ActionGroup>\n" +
                          actionText("action_type=modify\nscale_x=3\nsrc_x=7\n") + "<end>\n<end>\n<end>\n");
    ASSERT_NE(root, nullptr);
    root->applyAction();
    frame(0.1f);
    Object* box = root->findObjectByName("box", 1);
    EXPECT_FLOAT_EQ(box->getScaleX(), 3.0f);
    EXPECT_FLOAT_EQ(box->getScaleY(), 0.0f) << "a missing scale_y reads as 0";
    EXPECT_FLOAT_EQ(box->getPositionX(), 7.0f);
    EXPECT_FLOAT_EQ(box->getPositionY(), 0.0f);
}

// Compares two sources of event properties. A tree made by create has its expressions evaluated,
// so score=(2+3) arrives as "5"; an action loaded straight from CD text keeps "(2+3)".
TEST_F(ActionKindsTest, EventsCarryTheirPropertiesFromTheSendingAction) {
    Receiver receiver;
    ASSERT_TRUE(receiver.registerReceiver("hud"));
    Object* root = create("<begin=Root>\n<begin=Group>\nname=runner\n<begin=ActionGroup>\n" +
                          actionText("action_type=event\nevent_id=7\nevent_target=hud\nscore=(2+3)\n") +
                          actionText("action_type=event\nevent_id=0\nevent_target=hud\n") + "<end>\n<end>\n<end>\n");
    ASSERT_NE(root, nullptr);
    Action* sender = childOfType<Action>(childOfType<ActionGroup>(root->findObjectByName("runner", 1)));
    root->applyAction();
    frame(0.1f);
    ASSERT_EQ(receiver.events.size(), 1u) << "event id 0 delivers nothing";
    EXPECT_EQ(receiver.senders[0], sender->getObjectId());
    EXPECT_EQ(receiver.events[0].eventId, 7);
    EXPECT_EQ(receiver.events[0].properties.at("score"), "5") << "a description node holds evaluated values";
    EXPECT_EQ(receiver.events[0].properties.at("action_type"), "event");

    // Built from CD text, the properties are the attributes as written, every one of them.
    const std::string path = files.write("ui/event.gk", actionText("action_type=event\nevent_id=7\nevent_target=hud\n"
                                                                   "score=(2+3)\n"));
    GK::ObjectCD* tree = GK::loadCDFile(path.c_str(), 0);
    ASSERT_NE(tree, nullptr);
    auto* action = new Action();
    ASSERT_TRUE(action->loadFromCD(tree));
    // The tree is freed before the event is built, so the action needs its own copy of the
    // attributes; the properties checked below cannot rely on the tree.
    GK::freeCD(tree);
    auto* event = dynamic_cast<Action::Event*>(action->createCoreAction());
    ASSERT_NE(event, nullptr);
    // A copy, so erasing the name leaves the event's own data as it is. The erase count of 1 shows
    // that a name was present, and the map comparison then admits no further attribute.
    std::map<std::string, std::string> properties = event->getEventData().properties;
    EXPECT_EQ(properties.erase("name"), 1u) << "the name the reader gave the unnamed node too";
    EXPECT_EQ(properties,
              (std::map<std::string, std::string>{
                  {"action_type", "event"}, {"event_id", "7"}, {"event_target", "hud"}, {"score", "(2+3)"}}));
    receiver.unregisterReceiver();
}

TEST_F(ActionKindsTest, SpriteActionsLeaveOtherNodesAndCorelessSpritesAlone) {
    ge::GEArray* frames = ge::GEArray::create();
    for (int i = 0; i < 3; ++i) {
        frames->addObject(ge::GESpriteFrame::create(nullptr, ge::GERect(8.0f * i, 0, 8, 8)));
    }
    auto* sprite = new GK::Sprite(); // never loaded: no core sprite
    sprite->onEnter();
    Action::SpriteAnimate* animate =
        Action::SpriteAnimate::create(ge::GEAnimation::createWithSpriteFrames(frames, 0.1f));
    ASSERT_NE(animate, nullptr);
    sprite->runAction(animate);
    // Five steps of 0.1 make 0.5, more than the 3 * 0.1 = 0.3 that the animation lasts, so it must
    // have ended by then.
    for (int i = 0; i < 5; ++i) {
        frame(0.1f);
    }
    EXPECT_EQ(animate->getNextFrame(), 0) << "no frame advanced without a core sprite";
    EXPECT_EQ(sprite->numberOfRunningActions(), 0u) << "it still ends after its duration";

    auto* group = new GK::Group();
    group->onEnter();
    group->runAction(Action::SpriteClearAnimation::create());
    frame(0.1f);
    EXPECT_EQ(group->getChildrenCount(), 0u) << "a group gets no core sprite";
    EXPECT_EQ(Action::SpriteAnimate::create(nullptr), nullptr);

    // A particle animation on another node shows nothing; its copies are plain animates.
    Action::ParticleAnimate* particleFrames =
        Action::ParticleAnimate::create(ge::GEAnimation::createWithSpriteFrames(frames, 0.1f));
    ASSERT_NE(particleFrames, nullptr);
    group->runAction(particleFrames);
    frame(0.1f);
    // One step passes frame 0 and moves the index to 1, unlike SpriteAnimate on the coreless
    // sprite above, whose index stayed at 0.
    EXPECT_EQ(particleFrames->getNextFrame(), 1) << "the frames advance whether or not they can be shown";
    // The caller owns what copy returns, hence the release below. Its exact type is the engine's
    // animate, so the particle behaviour does not carry over to copies.
    ge::GEObject* copy = particleFrames->copy();
    EXPECT_EQ(typeid(*copy), typeid(ge::GEAnimate));
    copy->release();
    group->stopAllActions();
    sprite->onExit();
    group->onExit();
}

} // namespace
