/*
 * Turns short action descriptions into engine actions and checks the type, the timing, the log
 * messages and the effect on the nodes that run them. A description is read in two forms: as part
 * of an object tree, built through its group with _applyAction, or as a lone CD node, built with
 * createCoreAction. The forms share their keys but differ in messages, in how a value is parsed
 * and in which keys they demand, so several tests run both. Building can change the tree, since
 * some actions leave their group once built, so the order of the builds matters in those tests.
 */
#include "ActionGroup.h"

#include "Action.h"
#include "ActionKinds.h"
#include "DescriptionFixture.h"
#include "Group.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionMotion.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using GK::Action;
using GK::ActionGroup;
using GK::Object;
using gktest::actionText;
using gktest::childOfType;
using gktest::groupText;

// The body must consist of complete lines and closed blocks: only the root's own begin and end are
// added around it.
std::string rootText(const std::string& body) {
    return "<begin=Root>\nname=root\n" + body + "<end>\n";
}

// A group that records the flips that reach it.
class FlipProbe : public GK::Group {
public:
    // The base is not called, so a flip leaves nothing but its entry in the list, in order of
    // arrival.
    void setFlipX(bool flip) override { flips.push_back(flip); }
    std::vector<bool> flips;
};

class ActionGroupTest : public gktest::DescriptionTest {
protected:
    // The group of a root holding one group with one action of `lines`.
    ActionGroup* singleActionGroup(const std::string& lines, const std::string& groupLines = "") {
        // `groupLines` are keys of the group itself, such as repeat, while `lines` belong to its
        // action. The result is null if the root was not created or the group was refused while
        // loading.
        Object* root = create(rootText(groupText(actionText(lines), groupLines)));
        return root ? childOfType<ActionGroup>(root) : nullptr;
    }
    // The action of `lines` loaded from its CD object, as game code does without a description tree.
    Action* cdAction(const std::string& lines) {
        // The same file is overwritten on every call, so each tree is loaded, read and freed
        // before the next text is written.
        const std::string path = files.write("ui/cd.gk", actionText(lines));
        GK::ObjectCD* tree = GK::loadCDFile(path.c_str(), 0);
        if (tree == nullptr) {
            return nullptr;
        }
        auto* action = new Action();
        const bool loaded = action->loadFromCD(tree);
        // The tree is freed before a caller builds from the action, so whatever loadFromCD took
        // from it must outlast the tree.
        GK::freeCD(tree);
        return loaded ? action : nullptr;
    }
};

TEST_F(ActionGroupTest, EveryKindBuildsItsEngineActionInBothForms) {
    struct Case {
        const char* lines;
        // A type_info cannot be copied, but it lives as long as the program, so the table keeps
        // its address.
        const std::type_info* type;
        float duration;
        bool owned; // remembers its Action as the scope of the names it looks up
    };
    // The same action_type can lead to different results. An anim with no further keys yields the
    // action that clears an animation, and modify has an owner only when it names a target to look
    // up. A trigger has an owner because its obj_name is looked up, while an event has none.
    const std::vector<Case> cases = {
        {"action_type=move\ndst_x=10\ndst_y=20\nduration=2\n", &typeid(ge::GEMoveBy), 2.0f, false},
        {"action_type=idle\nduration=1.5\n", &typeid(ge::GEFiniteTimeAction), 1.5f, false},
        {"action_type=flip_x\nenable=1\n", &typeid(Action::FlipX), 0.0f, false},
        {"action_type=flip_y\nenable=0\n", &typeid(Action::FlipY), 0.0f, false},
        {"action_type=rotate\nduration=1\nangle=90\n", &typeid(ge::GERotateBy), 1.0f, false},
        {"action_type=scale\nduration=1\nangle_x=2\nangle_y=3\n", &typeid(ge::GEScaleBy), 1.0f, false},
        {"action_type=jump\nduration=1\ndst_x=5\ndst_y=0\nheight=4\ntimes=2\n", &typeid(ge::GEJumpBy), 1.0f, false},
        {"action_type=fade_in\nduration=0.5\n", &typeid(Action::FadeIn), 0.5f, false},
        {"action_type=fade_out\nduration=0.5\n", &typeid(Action::FadeOut), 0.5f, false},
        {"action_type=event\nevent_id=3\nevent_target=hud\n", &typeid(Action::Event), 0.0f, false},
        {"action_type=trigger\nobj_name=door\ntrigger_name=open\n", &typeid(Action::Trigger), 0.0f, true},
        {"action_type=remove\n", &typeid(Action::Remove), 0.0f, true},
        {"action_type=visible\nenable=1\ntarget=box\n", &typeid(Action::Visible), 0.0f, true},
        {"action_type=stop\ntarget=box\n", &typeid(Action::Stop), 0.0f, true},
        {"action_type=anim\n", &typeid(Action::SpriteClearAnimation), 0.0f, false},
        {"action_type=modify\nangle=30\n", &typeid(Action::Modify), 0.0f, false},
        {"action_type=modify\ntarget=box\nscale_x=2\n", &typeid(Action::Modify), 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ActionGroup* group = singleActionGroup(c.lines);
        ASSERT_NE(group, nullptr);
        Action* described = childOfType<Action>(group);
        ge::GEFiniteTimeAction* fromTMD = Object::_applyAction(group);
        ASSERT_NE(fromTMD, nullptr);
        // Typeid of the dereferenced pointer gives the exact class, so a subclass fails here, and
        // so does a sequence wrapped around the single action.
        EXPECT_EQ(typeid(*fromTMD), *c.type) << "a group of one action yields that action itself";
        Action* loose = cdAction(c.lines);
        ASSERT_NE(loose, nullptr);
        ge::GEFiniteTimeAction* fromCD = loose->createCoreAction();
        ASSERT_NE(fromCD, nullptr);
        EXPECT_EQ(typeid(*fromCD), *c.type);

        for (ge::GEFiniteTimeAction* built : {fromTMD, fromCD}) {
            // A duration of 0 in the table marks an action for which no duration is compared.
            if (c.duration > 0.0f) {
                EXPECT_FLOAT_EQ(built->getDuration(), c.duration);
            }
            // An action is unowned either because its class is no GKObjRef, which makes the cast
            // null, or because its owner is null. The condition accepts both, and so fits modify
            // with and without a target.
            auto* ref = dynamic_cast<Action::GKObjRef*>(built);
            EXPECT_EQ(ref != nullptr && ref->getOwner() != nullptr, c.owned);
        }
        if (c.owned) {
            // The owner must be the very description the action was built from, since names are
            // looked up from its place: the tree's Action for one form, the loose one for the
            // other.
            EXPECT_EQ(dynamic_cast<Action::GKObjRef*>(fromTMD)->getOwner(), described);
            EXPECT_EQ(dynamic_cast<Action::GKObjRef*>(fromCD)->getOwner(), loose);
        }
        // An engine action keeps its own progress while it runs, so two runs of one group need two
        // objects.
        EXPECT_NE(Object::_applyAction(group), fromTMD) << "every build makes a new engine action";
    }
}

TEST_F(ActionGroupTest, EachMissingRequiredKeyIsNamedAndTheGroupYieldsNothing) {
    struct Kind {
        const char* type;
        std::vector<const char*> required; // in reading order, each "key=value"
        bool cdToo;                        // false: required in the TMD form only
    };
    const std::vector<Kind> kinds = {
        {"move", {"dst_x=1", "dst_y=2", "duration=1"}, true},
        {"idle", {"duration=1"}, true},
        {"flip_x", {"enable=1"}, true},
        {"flip_y", {"enable=1"}, true},
        {"rotate", {"duration=1", "angle=3"}, true},
        {"scale", {"duration=1", "angle_x=2", "angle_y=2"}, true},
        {"jump", {"duration=1", "dst_x=1", "dst_y=1", "height=2", "times=1"}, true},
        {"fade_in", {"duration=1"}, true},
        {"fade_out", {"duration=1"}, true},
        {"event", {"event_id=1", "event_target=hud"}, true},
        {"trigger", {"obj_name=a", "trigger_name=b"}, true},
        {"visible", {"enable=1"}, true},
        {"stop", {"target=box"}, false},
        {"anim", {"frame_name=f_", "frame_count=2", "frame_begin_num=0", "duration=0.1"}, true},
    };
    for (const Kind& kind : kinds) {
        // One description per required key, with just that key left out. For scale this makes
        // three: without duration, without angle_x and without angle_y.
        for (size_t missing = 0; missing < kind.required.size(); ++missing) {
            std::string lines = std::string("action_type=") + kind.type + "\n";
            // An anim without any keys is valid, as the table of kinds above shows. The path makes
            // it a real animation whose frame keys are required.
            if (std::string(kind.type) == "anim") {
                lines += "path=fx/none.plist\n";
            }
            for (size_t i = 0; i < kind.required.size(); ++i) {
                if (i != missing) {
                    lines += std::string(kind.required[i]) + "\n";
                }
            }
            // The part before the equals sign: "dst_x=1" gives "dst_x", the name the message must
            // contain.
            const std::string key =
                std::string(kind.required[missing]).substr(0, std::string(kind.required[missing]).find('='));
            SCOPED_TRACE(std::string(kind.type) + " without " + key);

            ActionGroup* group = singleActionGroup(lines);
            ASSERT_NE(group, nullptr);
            // The capture starts after the group is loaded, so the counts cover what the build
            // itself logs.
            gktest::LogCapture capture;
            EXPECT_EQ(Object::_applyAction(group), nullptr);
            EXPECT_EQ(capture.countContaining("ERR", " - Can't found the value:[" + key + "]\n"), 1u) << capture.all();
            EXPECT_EQ(capture.countContaining("ERR", "Can't found the value:"), 1u) << "later keys are not read";
            EXPECT_EQ(capture.countContaining("ERR", "Action Build Failed !!!"), 1u);
            EXPECT_EQ(capture.countContaining("ERR", "Error Action"), 1u);
            // A failed build leaves the action in its group.
            EXPECT_EQ(group->getChildrenCount(), 1u);

            Action* loose = cdAction(lines);
            ASSERT_NE(loose, nullptr);
            // Drops the messages of the tree form and of loading the loose action, so that the CD
            // build is counted alone.
            capture.clear();
            ge::GEFiniteTimeAction* fromCD = loose->createCoreAction();
            if (kind.cdToo) {
                EXPECT_EQ(fromCD, nullptr);
                // The CD message gives a line as well as the key. The action's block is all the
                // file holds, so the line named is 1.
                EXPECT_EQ(capture.countContaining("ERR", "Line:[1]\nMsg:\"Cannot Find The Value:[" + key + "]\""), 1u)
                    << capture.all();
            } else {
                EXPECT_NE(fromCD, nullptr) << "optional in CD text";
            }
        }
    }

    // Without "action_type" the CD builder names it; an unknown kind is named in both forms.
    Action* untyped = cdAction("duration=1\n");
    ASSERT_NE(untyped, nullptr);
    gktest::LogCapture capture;
    EXPECT_EQ(untyped->createCoreAction(), nullptr);
    EXPECT_EQ(capture.countContaining("ERR", "Cannot Find The Value:[action_type]"), 1u) << capture.all();
    ActionGroup* wobble = singleActionGroup("action_type=wobble\n");
    ASSERT_NE(wobble, nullptr);
    EXPECT_EQ(Object::_applyAction(wobble), nullptr);
    // This count is taken before the CD form logs. Its message holds the same words inside
    // Msg:"...", so counting later would find two.
    EXPECT_EQ(capture.countContaining("ERR", " Error action_type : [wobble] "), 1u) << capture.all();
    EXPECT_EQ(cdAction("action_type=wobble\n")->createCoreAction(), nullptr);
    EXPECT_EQ(capture.countContaining("ERR", "Msg:\" Error action_type : [wobble] \""), 1u) << capture.all();
}

TEST_F(ActionGroupTest, RepeatCountsWrapTheSequence) {
    // Two actions are needed to see a sequence, because a group of one action yields that action
    // itself. One second each makes the 2 seconds checked below.
    const std::string two = actionText("action_type=rotate\nduration=1\nangle=10\n") +
                            actionText("action_type=move\ndst_x=1\ndst_y=0\nduration=1\n");
    struct Case {
        const char* repeatLine;
        unsigned int times; // 1: a sequence without a repeat around it
    };
    // A repeat of -1 becomes 4294967295, the largest 32-bit unsigned value, which in practice
    // never runs out. A missing key and 1 both give the plain sequence, with no repeat around it.
    for (const Case& c :
         {Case{"", 1}, Case{"repeat=1\n", 1}, Case{"repeat=3\n", 3}, Case{"repeat=-1\n", 4294967295u}}) {
        SCOPED_TRACE(c.repeatLine);
        Object* root = create(rootText(groupText(two, c.repeatLine)));
        ASSERT_NE(root, nullptr);
        ge::GEFiniteTimeAction* built = Object::_applyAction(childOfType<ActionGroup>(root));
        ASSERT_NE(built, nullptr);
        if (c.times == 1) {
            EXPECT_EQ(typeid(*built), typeid(ge::GESequence));
            EXPECT_FLOAT_EQ(built->getDuration(), 2.0f);
        } else {
            auto* repeat = dynamic_cast<ge::GERepeat*>(built);
            ASSERT_NE(repeat, nullptr);
            EXPECT_EQ(repeat->getTimes(), c.times);
            auto* inner = repeat->getInnerAction();
            EXPECT_EQ(typeid(*inner), typeid(ge::GESequence));
        }
    }

    // 0 and values below -1 are refused: the group is not made, its siblings before it are.
    for (const char* bad : {"0", "-2"}) {
        SCOPED_TRACE(bad);
        gktest::LogCapture capture;
        // The refusal comes while the tree is loaded, not when the group is built. The sibling
        // named "before" shows that the rest of the root survives, so one child is left.
        Object* root = create(
            rootText("<begin=Group>\nname=before\n<end>\n" + groupText(two, std::string("repeat=") + bad + "\n")));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(childOfType<ActionGroup>(root), nullptr);
        EXPECT_EQ(root->getChildrenCount(), 1u);
        EXPECT_EQ(capture.countContaining("ERR", std::string("Error Repeat : [") + bad + "]"), 1u) << capture.all();
    }

    // The CD form reads the same key.
    const std::string path = files.write("ui/group.gk", groupText(two, "repeat=-3\n"));
    GK::ObjectCD* tree = GK::loadCDFile(path.c_str(), 0);
    ASSERT_NE(tree, nullptr);
    auto* group = new ActionGroup();
    gktest::LogCapture capture;
    // Here the refusal is the return value: the group object exists but reports that it was not
    // loaded, and the message has the CD form's Msg wrapping.
    EXPECT_FALSE(group->loadFromCD(tree));
    EXPECT_EQ(capture.countContaining("ERR", "Msg:\"Error Repeat : [-3]\""), 1u) << capture.all();
    GK::freeCD(tree);

    // A node without children makes no group.
    capture.clear();
    // A name alone does not make a group. The root is still created, without children, and the
    // message carries the name of the refused node.
    Object* root = create(rootText("<begin=ActionGroup>\nname=empty\n<end>\n"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getChildrenCount(), 0u);
    EXPECT_EQ(capture.countContaining("ERR", "\nTMD Name:empty - ActionGroup Must Include Actions\n"), 1u)
        << capture.all();
}

TEST_F(ActionGroupTest, EnableReadsAsAnIntegerInCDTextAndAsABooleanInADescriptionNode) {
    struct Case {
        const char* value;
        bool cd;
        bool tmd;
    };
    // The word "true" is no number, so the CD form reads it as 0 and does not flip, while the tree
    // form takes it as a boolean and does. The values 1 and 0 mean the same in both.
    for (const Case& c : {Case{"true", false, true}, Case{"1", true, true}, Case{"0", false, false}}) {
        SCOPED_TRACE(c.value);
        const std::string lines = std::string("action_type=flip_x\nenable=") + c.value + "\n";
        FlipProbe* probe = new FlipProbe();
        // The probe has no parent to bring it on stage, so it is entered and left by hand; the
        // actions of a node that is not running would not advance.
        probe->onEnter();
        probe->runAction(Object::_applyAction(singleActionGroup(lines)));
        // Both actions run on one probe in the order they were added, so a single frame records
        // the tree's flip first and the CD's second. For "true" the list is {true, false}.
        probe->runAction(cdAction(lines)->createCoreAction());
        frame(0.1f);
        EXPECT_EQ(probe->flips, std::vector<bool>({c.tmd, c.cd}));
        probe->onExit();
    }
}

TEST_F(ActionGroupTest, RepeatForeverOverInstantActionsKeepsEveryFrameShort) {
    // Both actions take no time, so 4294967295 rounds of them also last zero seconds. A repeat
    // that worked off every round that is due would hang in its first frame; this test needs the
    // rounds to be spread over the frames.
    Object* root = create(rootText(
        "<begin=Group>\nname=blink\n" +
        groupText(actionText("action_type=visible\nenable=0\n") + actionText("action_type=visible\nenable=1\n"),
                  "repeat=-1\n") +
        "<end>\n"));
    ASSERT_NE(root, nullptr);
    Object* blink = root->findObjectByName("blink", 1);
    ASSERT_NE(blink, nullptr);
    // Called on the root, yet the action starts on "blink", the object whose child the group is.
    root->applyAction();
    ASSERT_EQ(blink->numberOfRunningActions(), 1u);
    for (int i = 0; i < 20; ++i) {
        const auto start = std::chrono::steady_clock::now();
        frame(1.0f / 60.0f);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Half a second is far more than such a frame needs, so a slow machine passes while a
        // frame that tries to run all the rounds does not.
        EXPECT_LT(seconds, 0.5) << "frame " << i;
    }
    EXPECT_EQ(blink->numberOfRunningActions(), 1u) << "it keeps repeating";
    // The sequence hides first and shows second, so a frame that ends on a completed round leaves
    // the object visible.
    EXPECT_TRUE(blink->isVisible()) << "each cycle ends visible";
}

TEST_F(ActionGroupTest, RemoveAfterBuildPlaysOnceAndEmptiedGroupsLeave) {
    // The key action_aud=1 marks an action that leaves its group as soon as it has been built; the
    // engine action made from it still plays.
    const std::string aud = actionText("action_type=rotate\nduration=1\nangle=10\naction_aud=1\n");
    const std::string keep = actionText("action_type=move\ndst_x=1\ndst_y=0\nduration=1\n");
    // Four shapes: one marked and one lasting action, only marked ones, a marked one inside a
    // nested group next to a lasting one, and a nested group with nothing beside it. The first and
    // third keep a child after a build; the second and fourth end up empty.
    Object* root = create(rootText("<begin=Group>\nname=mixed\n" + groupText(aud + keep) + "<end>\n" +
                                   "<begin=Group>\nname=once\n" + groupText(aud + aud) + "<end>\n" +
                                   "<begin=Group>\nname=nested\n" + groupText(groupText(aud) + keep) + "<end>\n" +
                                   "<begin=Group>\nname=onlyNested\n" + groupText(groupText(aud)) + "<end>\n"));
    ASSERT_NE(root, nullptr);
    // Looks the group up afresh each time, because a build or an application may have removed it;
    // null then means that it has left.
    auto groupOf = [&](const char* name) { return childOfType<ActionGroup>(root->findObjectByName(name, 1)); };

    ge::GEFiniteTimeAction* first = Object::_applyAction(groupOf("mixed"));
    ASSERT_NE(first, nullptr);
    // The marked rotate and the move last one second each, and both belong to the first build
    // although one leaves the group during it.
    EXPECT_FLOAT_EQ(first->getDuration(), 2.0f) << "both actions play in the first build";
    EXPECT_EQ(groupOf("mixed")->getChildrenCount(), 1u);
    ge::GEFiniteTimeAction* second = Object::_applyAction(groupOf("mixed"));
    ASSERT_NE(second, nullptr);
    // With one child left the group no longer makes a sequence and yields the bare move.
    EXPECT_EQ(typeid(*second), typeid(ge::GEMoveBy)) << "the remove-after-build action is gone";

    // A nested group emptied by its build leaves its parent group: a later build never meets it.
    ActionGroup* nested = groupOf("nested");
    ge::GEFiniteTimeAction* withNested = Object::_applyAction(nested);
    ASSERT_NE(withNested, nullptr);
    // One second from the nested group's rotate and one from the move. The inner group is empty
    // after this and leaves, so a single child remains. The outer group keeps the move, which is
    // why `nested` can be used again.
    EXPECT_FLOAT_EQ(withNested->getDuration(), 2.0f);
    EXPECT_EQ(nested->getChildrenCount(), 1u);
    ge::GEFiniteTimeAction* rebuilt = Object::_applyAction(nested);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(typeid(*rebuilt), typeid(ge::GEMoveBy));

    // Applying actions removes the groups left empty, and the next application plays nothing.
    root->applyAction();
    EXPECT_EQ(groupOf("once"), nullptr);
    EXPECT_EQ(groupOf("onlyNested"), nullptr);
    EXPECT_NE(groupOf("mixed"), nullptr);
    // The description is gone but the engine action made from it runs on. No frame has passed
    // since it started, so it still counts as 1.
    EXPECT_EQ(root->findObjectByName("once", 1)->numberOfRunningActions(), 1u);
    EXPECT_EQ(root->findObjectByName("onlyNested", 1)->numberOfRunningActions(), 1u);
    // The groups "mixed" and "nested" still have their move to play. The two objects checked have
    // no group left, so their count must not rise.
    root->applyAction();
    EXPECT_EQ(root->findObjectByName("once", 1)->numberOfRunningActions(), 1u) << "nothing new started";
}

TEST_F(ActionGroupTest, ChildrenThatAreNotActionsFailTheWholeGroup) {
    const std::string move = actionText("action_type=move\ndst_x=1\ndst_y=0\nduration=1\n");
    // The runner has two groups: the first holds a move and a plain Group, which is no action, and
    // the second holds a move alone.
    Object* root = create(rootText("<begin=Group>\nname=runner\n" + groupText(move + "<begin=Group>\n<end>\n") +
                                   groupText(move) + "<end>\n"));
    ASSERT_NE(root, nullptr);
    Object* runner = root->findObjectByName("runner", 1);
    ASSERT_NE(runner, nullptr);
    gktest::LogCapture capture;
    root->applyAction();
    EXPECT_EQ(capture.countContaining("ERR", "ActionGroup's child must be action type!"), 1u) << capture.all();
    // The valid move in the first group is not started either: one wrong child fails the whole
    // group, so a single action runs, the one from the second group.
    EXPECT_EQ(runner->numberOfRunningActions(), 1u) << "the group that built runs; the other runs nothing";
    // Unlike a group emptied by its build, a group whose build failed is not removed.
    EXPECT_EQ(runner->getChildrenCount(), 2u) << "a group that failed to build stays";

    ActionGroup* group = childOfType<ActionGroup>(runner);
    Action* action = childOfType<Action>(group);
    ASSERT_NE(action, nullptr);
    // The child is added after loading, so it is the build that has to notice it. The move comes
    // first in either group, so this error is reported whichever of the two was found above.
    action->addChild(new GK::Group());
    capture.clear();
    // The action is refused for having a child of its own, and that again leaves the whole group
    // without a result.
    EXPECT_EQ(Object::_applyAction(group), nullptr);
    EXPECT_EQ(capture.countContaining("ERR", "Action type can't have sub child!"), 1u) << capture.all();
}

} // namespace
