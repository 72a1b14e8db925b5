// The pay dialog: made from its description with the player's crystals shown, counted while it lives,
// and closed by its "store_event" 9999, which resumes the battle the missing crystals paused.
#include "hud/PayDialog.h"

#include "BattlefieldTestSupport.h"
#include "EventReceiver.h"
#include "GameTestData.h"
#include "LevelTestData.h"
#include "LogCapture.h"
#include "Object.h"
#include "base/GEAutoreleasePool.h"
#include "battle/Battlefield.h"
#include "data/PlayerInfo.h"
#include "nodes/GEDirector.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gametest::CDText;

bool storeEvent(int id) {
    GK::EventData event;
    event.eventId = id;
    event.eventTarget = PayDialog::kReceiverName;
    return GK::dispatchEvent(-1, event);
}

class PayDialogTest : public testing::Test {
protected:
    void SetUp() override {
        writeDialog("pay.TMD", "crystals_cnt");
        writeDialog("countless.TMD", "crystals");
    }
    void TearDown() override {
        ge::GEPoolManager::sharedPoolManager()->pop();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }
    void writeDialog(const std::string& path, const std::string& label) {
        const CDText text{
            "Root",
            {{"name", "pay"}},
            {CDText{"UILabelBMFont", {{"name", label}, {"text", "-"}, {"font_file", "fonts/none.fnt"}}, {}}}};
        root.write(path, leveltest::compileTMD(text.str()));
    }

    battletest::ResourceRoot root;
};

TEST_F(PayDialogTest, ClosingResumesTheBattleAndTakesThePanelOffTheHud) {
    battletest::HeldBattlefield field;
    root.write(Battlefield::kPayDialogFile, testsupport::readFile(root.path() + "pay.TMD"));
    PlayerInfo::getInstance()->crystals = 3;
    field->showNoCrystalsDialog();
    ge::GENode* hud = field->getLayer(Battlefield::kLayerHud);
    auto* dialog = dynamic_cast<PayDialog*>(hud->getChildByTag(Battlefield::kPayDialogTag));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(field->isPaused());
    EXPECT_EQ(PayDialog::getLiveCount(), 1);
    EXPECT_EQ(PayDialog::getCurrent(), dialog);
    ASSERT_NE(dialog->getDialog(), nullptr);
    EXPECT_EQ(dialog->getDialog()->getParent(), dialog);

    field->showNoCrystalsDialog();
    EXPECT_EQ(PayDialog::getLiveCount(), 1) << "one dialog at a time";

    EXPECT_FALSE(storeEvent(3)) << "the packs are not sold here";
    EXPECT_TRUE(field->isPaused());
    EXPECT_TRUE(storeEvent(PayDialog::kCloseEvent));
    EXPECT_FALSE(field->isPaused());
    EXPECT_TRUE(hud->isVisible());
    EXPECT_EQ(hud->getChildByTag(Battlefield::kPayDialogTag), nullptr);
    EXPECT_EQ(PayDialog::getLiveCount(), 0);
    EXPECT_EQ(PayDialog::getCurrent(), nullptr);
}

TEST_F(PayDialogTest, TheLastPanelLeavesOnlyWhenTheCountReachesZeroAndAGonePanelIsNeverClosedAgain) {
    ge::GENode* parent = ge::GENode::create();
    parent->retain();
    PayDialog* first = PayDialog::create("pay.TMD");
    PayDialog* second = PayDialog::create("pay.TMD");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    parent->addChild(first);
    parent->addChild(second);
    EXPECT_EQ(PayDialog::getLiveCount(), 2);
    EXPECT_EQ(PayDialog::getCurrent(), second);
    EXPECT_TRUE(storeEvent(PayDialog::kCloseEvent)) << "without a battle it only closes";
    EXPECT_EQ(PayDialog::getLiveCount(), 1);
    EXPECT_EQ(second->getParent(), parent) << "two were open: the current one stays";
    PayDialog::releaseInstance();
    EXPECT_EQ(PayDialog::getLiveCount(), 0);
    EXPECT_EQ(parent->getChildrenCount(), 1u) << "the current one left";
    PayDialog::releaseInstance();
    EXPECT_EQ(PayDialog::getLiveCount(), 0) << "never below 0";

    // A panel that goes counts as closed as well.
    ge::GEPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(PayDialog::getLiveCount(), 0);

    // The current panel goes while an older one lives: the count falls, and the next release has no
    // current panel to take off.
    PayDialog* third = PayDialog::create("pay.TMD");
    PayDialog* fourth = PayDialog::create("pay.TMD");
    parent->addChild(third);
    parent->addChild(fourth);
    ge::GEPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(PayDialog::getLiveCount(), 2);
    parent->removeChild(fourth, true);
    EXPECT_EQ(PayDialog::getCurrent(), nullptr);
    EXPECT_EQ(PayDialog::getLiveCount(), 1);
    PayDialog::releaseInstance();
    EXPECT_EQ(PayDialog::getLiveCount(), 0);
    EXPECT_EQ(parent->getChildrenCount(), 2u) << "the older panels stay where they are";
    parent->release();
}

TEST_F(PayDialogTest, ADescriptionWithoutItsCrystalsLabelOrMissingMakesNoPanel) {
    gktest::LogCapture capture;
    EXPECT_EQ(PayDialog::create("countless.TMD"), nullptr);
    EXPECT_EQ(capture.countContaining("ERR", "crystals_cnt not found!"), 1u) << capture.all();
    EXPECT_EQ(PayDialog::create("missing.TMD"), nullptr);
    EXPECT_EQ(PayDialog::getLiveCount(), 0);
    EXPECT_EQ(PayDialog::getCurrent(), nullptr);
}

} // namespace
