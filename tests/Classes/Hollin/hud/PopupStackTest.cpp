/*
 * Checks that removing a pop-up from the shared stack detaches it from its parent and slides the
 * ones above it down, while a node that was never added keeps its parent. The slide runs as an
 * action, so the test drives the director's action manager by hand instead of drawing frames.
 */
#include "hud/PopupStack.h"

#include "base/GEAutoreleasePool.h"
#include "nodes/GEActionManager.h"
#include "nodes/GEDirector.h"
#include "nodes/GENode.h"

#include <gtest/gtest.h>

namespace {

TEST(PopupStack, RemovingAPopupSlidesTheOnesAboveDownAndLeavesUnknownNodesAlone) {
    ge::GENode* parent = ge::GENode::create();
    parent->retain();
    parent->onEnter();
    ge::GENode* popups[3];
    for (int i = 0; i < 3; ++i) {
        popups[i] = ge::GENode::create();
        popups[i]->setPosition(100.0f, 100.0f + 75.0f * i);
        parent->addChild(popups[i]);
    }
    ge::GENode* stranger = ge::GENode::create();
    parent->addChild(stranger);
    PopupStack::getInstance()->remove(stranger);
    EXPECT_EQ(stranger->getParent(), parent) << "a node not on the stack stays";

    for (ge::GENode* popup : popups) {
        PopupStack::getInstance()->add(popup);
    }
    PopupStack::getInstance()->remove(popups[1]);
    EXPECT_EQ(popups[1]->getParent(), nullptr);
    EXPECT_EQ(PopupStack::getInstance()->size(), 2);
    ge::GEActionManager* actions = ge::GEDirector::sharedDirector()->getActionManager();
    // The update of zero length starts the slide without spending time on it; the two halves then
    // give it one second.
    actions->update(0.0f);
    actions->update(0.5f);
    actions->update(0.5f);
    EXPECT_FLOAT_EQ(popups[0]->getPositionY(), 100.0f) << "the pop-up below stays";
    // It stood at 100 + 2 * 75 = 250 and ends at 175, the height popups[1] had.
    EXPECT_FLOAT_EQ(popups[2]->getPositionY(), 175.0f) << "the pop-up above slides down a slot";

    parent->onExit();
    parent->release();
    ge::GEPoolManager::sharedPoolManager()->pop();
    ge::GEDirector::sharedDirector()->purgeDirector();
}

} // namespace
