/*
 * Follows triggers from description text to running actions. Each test builds an object tree, has
 * the triggers collected into the tables where runTrigger and callTrigger find them by name, then
 * fires them and counts the running actions or steps frames to see their effect. The tests cover
 * groups that run side by side, groups that a firing uses up, repeated names, and children that
 * are not filed or not made.
 */
#include "Trigger.h"

#include "ActionGroup.h"
#include "DescriptionFixture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using GK::ActionGroup;
using GK::Object;
using GK::Trigger;
using gktest::actionText;
using gktest::childOfType;
using gktest::groupText;

// The body must end with a line break of its own, because the closing tag follows it directly.
std::string triggerText(const std::string& name, const std::string& body) {
    return "<begin=Trigger>\ntrigger_name=" + name + "\n" + body + "<end>\n";
}

const std::string kMove = actionText("action_type=move\ndst_x=10\ndst_y=0\nduration=1\n");
const std::string kTurn = actionText("action_type=rotate\nduration=1\nangle=90\n");
// Differs from kTurn in action_aud=1, with which the action leaves its group once it has been
// built.
const std::string kTurnOnce = actionText("action_type=rotate\nduration=1\nangle=90\naction_aud=1\n");

using TriggerTest = gktest::DescriptionTest;

TEST_F(TriggerTest, AFiringStartsEveryGroupInTheSameFrame) {
    Object* root = create("<begin=Root>\n<begin=Group>\nname=door\n" +
                          triggerText("open", groupText(kMove) + groupText(kTurn)) + "<end>\n<end>\n");
    ASSERT_NE(root, nullptr);
    Object* door = root->findObjectByName("door", 1);
    EXPECT_FALSE(door->runTrigger("open")) << "nothing is filed before the triggers are collected";
    // The result speaks of the root alone; the same call has filled the table of the door below
    // it, as the next check shows.
    EXPECT_TRUE(root->collectTriggers() == false) << "the root itself holds no trigger";
    ASSERT_NE(door->getTriggerTable(), nullptr);

    EXPECT_TRUE(Object::callTrigger(door->getObjectId(), "open"));
    EXPECT_EQ(door->numberOfRunningActions(), 2u);
    frame(0.0f);
    // Half of the one-second duration has passed: 10 * 0.5 = 5 for the move and 90 * 0.5 = 45 for
    // the turn.
    frame(0.5f);
    EXPECT_FLOAT_EQ(door->getPositionX(), 5.0f);
    EXPECT_FLOAT_EQ(door->getRotation(), 45.0f) << "both groups run side by side";

    // Firing again while they run starts new actions beside them.
    EXPECT_TRUE(door->runTrigger("open"));
    EXPECT_EQ(door->numberOfRunningActions(), 4u);
    EXPECT_FALSE(door->runTrigger("close"));
    // The id belongs to the root, which has no trigger; the door's "open" is not searched for
    // further down the tree.
    EXPECT_FALSE(Object::callTrigger(root->getObjectId(), "open"));

    // Applying the object's actions never runs a trigger's groups.
    door->stopAllActions();
    // The four actions were stopped first, so a count above zero could come from applyAction
    // alone.
    root->applyAction();
    EXPECT_EQ(door->numberOfRunningActions(), 0u);
}

TEST_F(TriggerTest, AGroupOfRemoveAfterBuildActionsPlaysOnTheFirstFiringOnly) {
    Object* root =
        create("<begin=Root>\n<begin=Group>\nname=button\n" +
               triggerText("click", groupText(kTurnOnce) + groupText(kMove) + groupText(kTurnOnce)) +
               "<end>\n<begin=Group>\nname=lamp\n" + triggerText("flash", groupText(kTurnOnce)) + "<end>\n<end>\n");
    ASSERT_NE(root, nullptr);
    root->collectTriggers();
    Object* button = root->findObjectByName("button", 1);
    Trigger* click = childOfType<Trigger>(button);
    ASSERT_EQ(click->getChildrenCount(), 3u);

    EXPECT_TRUE(button->runTrigger("click"));
    // All three groups start, then the two holding kTurnOnce are empty and leave the trigger: 3 -
    // 2 = 1. The kMove group between them stays and is the one that plays on the second firing.
    EXPECT_EQ(button->numberOfRunningActions(), 3u) << "a group emptied by its build still runs on that firing";
    EXPECT_EQ(click->getChildrenCount(), 1u) << "the emptied groups left after the walk";
    button->stopAllActions();
    EXPECT_TRUE(button->runTrigger("click"));
    EXPECT_EQ(button->numberOfRunningActions(), 1u);

    Object* lamp = root->findObjectByName("lamp", 1);
    EXPECT_TRUE(lamp->runTrigger("flash"));
    EXPECT_EQ(lamp->numberOfRunningActions(), 1u);
    lamp->stopAllActions();
    // The result tells whether the trigger was found, not whether it started an action.
    EXPECT_TRUE(lamp->runTrigger("flash")) << "a trigger whose groups are all gone still fires";
    EXPECT_EQ(lamp->numberOfRunningActions(), 0u);
}

TEST_F(TriggerTest, TablesFileTheLaterOfTwoNamesAndSkipWhatIsNotAGroup) {
    gktest::LogCapture capture;
    // The second "open" holds a plain Group before its ActionGroup. The Group is logged and passed
    // over, and the turn after it still runs.
    Object* root = create("<begin=Root>\n<begin=Group>\nname=door\n" + triggerText("open", groupText(kMove)) +
                          triggerText("open", "<begin=Group>\n<end>\n" + groupText(kTurn)) + "<end>\n<end>\n");
    ASSERT_NE(root, nullptr);
    root->collectTriggers();
    Object* door = root->findObjectByName("door", 1);
    EXPECT_TRUE(door->runTrigger("open"));
    EXPECT_EQ(capture.countContaining("ERR", "Trigger only has ActionGroup type"), 1u) << capture.all();
    frame(0.0f);
    frame(1.0f);
    EXPECT_FLOAT_EQ(door->getRotation(), 90.0f) << "the later trigger of the name fired";
    // The move belongs to the first "open", which the later one replaced, so the door has not
    // moved.
    EXPECT_FLOAT_EQ(door->getPositionX(), 0.0f);

    // Once its object is gone, its id fires nothing.
    const int id = door->getObjectId();
    door->removeFromParentAndCleanup(true);
    // The pool may still hold a reference to the door; emptying it lets the door go before its id
    // is tried.
    ge::GEPoolManager::sharedPoolManager()->pop();
    EXPECT_FALSE(Object::callTrigger(id, "open"));

    // A trigger without a name is not made; the children before it stay.
    capture.clear();
    Object* partial = create("<begin=Root>\n<begin=Group>\nname=first\n<end>\n<begin=Trigger>\n" + groupText(kMove) +
                                 "<end>\n<begin=Group>\nname=after\n<end>\n<end>\n",
                             "ui/partial.gk");
    ASSERT_NE(partial, nullptr);
    // Just "first" is there: reading the children stops at the nameless trigger, so "after" is not
    // made.
    EXPECT_EQ(partial->getChildrenCount(), 1u);
    EXPECT_EQ(capture.countContaining("ERR", " - Can't found the value:[trigger_name]\n"), 1u) << capture.all();
}

} // namespace
