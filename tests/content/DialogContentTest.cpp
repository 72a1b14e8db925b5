// The dialogs and tips as built: the message box's four objects and the buttons that close it, its
// two effects, the crystal-shop prompt's buttons, and the two tips, which show and then remove
// themselves.
#include "BattleFixture.h"

#include "EventReceiver.h"
#include "Object.h"
#include "UIButton.h"
#include "UILabel.h"
#include "app/SystemEvent.h"
#include "dialogs/CommonDialog.h"
#include "dialogs/CommonTMDDlg.h"
#include "hud/GameTips.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScheduler.h"
#include "text/GELabelTTF.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Puts each dialog on the battle fixture's scene and presses its buttons by raising their stored
// click events, so no touch or hit test takes part. The event goes to the "system" target, which
// SetUp registers on SystemEvent, and the tests then look at the scene to see whether the dialog
// has left it. The receiver must be registered before the first click. The tips take no event: a
// request, an update and scheduler steps drive them.
class DialogContentTest : public contenttest::BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        m_registeredSystem = SystemEvent::getInstance()->registerReceiver("system");
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT can leave its prompt open, and the open dialog is
        // static state, so it is closed before the receiver and the scene go.
        CommonDialog::close();
        if (m_registeredSystem) {
            SystemEvent::getInstance()->unregisterReceiver();
        }
        BattleFixture::TearDown();
    }
    // Raises the click event of the button `name` of `content`, as a touch on it would.
    static ::testing::AssertionResult click(GK::Object* content, const char* name, int eventId) {
        // The cast gives null both for a name that is not found and for an object of another type,
        // so one check covers both.
        auto* button = dynamic_cast<GK::UIButton*>(content->findObjectByName(name, 1));
        if (button == nullptr || button->getEvent("click") == nullptr) {
            return ::testing::AssertionFailure() << name << " is no button with a click event";
        }
        // A copy, because handling the event can close the dialog and take the button and its
        // stored event with it.
        const GK::EventData event = *button->getEvent("click");
        // Checked before the dispatch, so a wrong id or target in the description is reported by
        // its value and not as a dialog that failed to close.
        if (event.eventId != eventId || event.eventTarget != "system") {
            return ::testing::AssertionFailure() << name << " raises " << event.eventId << " at " << event.eventTarget;
        }
        GK::dispatchEvent(button->getObjectId(), event);
        return ::testing::AssertionSuccess();
    }
    bool onScene(ge::GENode* node) const {
        return scene->getChildren() != nullptr && scene->getChildren()->containsObject(node);
    }

private:
    bool m_registeredSystem = false;
};

TEST_F(DialogContentTest, EveryButtonOfTheMessageBoxClosesItAndTheMaskHidesThem) {
    // Each click takes the box off the scene, so every button needs a box of its own.
    for (const char* name : {"ID_OK", "ID_CANCEL", "ID_CLOSE"}) {
        SCOPED_TRACE(name);
        CommonTMDDlg* dialog =
            CommonTMDDlg::create("logo/common_tmd_dlg.TMD", {{"information", "Saved."}}, 15, false, false, 0.0f, 0);
        ASSERT_NE(dialog, nullptr);
        scene->addChild(dialog);
        GK::Object* content = dialog->getContent();
        auto* information = dynamic_cast<GK::UILabelTTF*>(content->findObjectByName("ID_INFORMATION", 1));
        ASSERT_NE(information, nullptr);
        EXPECT_STREQ(information->getCoreLabel()->getString(), "Saved.");
        EXPECT_TRUE(click(content, name, SETID_CLOSE_TMD_DIALOG));
        EXPECT_FALSE(onScene(dialog));
    }
    // Mask 15 is 8+4+2+1; mask 8 keeps only the highest bit, which leaves the text visible and
    // hides the three buttons.
    CommonTMDDlg* message =
        CommonTMDDlg::create("logo/common_tmd_dlg.TMD", {{"information", "Hello"}}, 8, false, true, 0.5f, 0);
    ASSERT_NE(message, nullptr);
    for (const char* name : {"ID_OK", "ID_CANCEL", "ID_CLOSE"}) {
        // A hidden button stays in the tree and is still found by name; only its visibility
        // differs.
        EXPECT_FALSE(message->getContent()->findObjectByName(name, 1)->isVisible()) << name;
    }
    EXPECT_TRUE(message->getContent()->findObjectByName("ID_INFORMATION", 1)->isVisible());
}

TEST_F(DialogContentTest, BothEffectsShowOverTheMessageBox) {
    for (int effect : {1, 2}) {
        SCOPED_TRACE(effect);
        CommonTMDDlg* dialog = CommonTMDDlg::create("logo/common_tmd_dlg.TMD", {}, 8, false, true, 0.0f, effect);
        ASSERT_NE(dialog, nullptr);
        // An effect that was not built would leave the count at one.
        EXPECT_EQ(dialog->getChildrenCount(), 2u) << "the board and the effect";
    }
}

TEST_F(DialogContentTest, TheCrystalShopPromptClosesFromEitherButton) {
    struct Case {
        const char* button;
        int eventId;
    } cases[] = {{"not_now", SETID_CLOSE_DIALOG}, {"go_shop", SETID_PUSH_STORE}};
    // The two buttons raise different events, yet either must both clear the open dialog's record
    // and take the prompt off the scene.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        CommonDialog* prompt = CommonDialog::create("logo/go_to_crystals_shop.gk", false, false);
        ASSERT_NE(prompt, nullptr);
        scene->addChild(prompt);
        EXPECT_TRUE(click(prompt->getContent(), c.button, c.eventId));
        EXPECT_EQ(CommonDialog::getOpen(), nullptr);
        EXPECT_FALSE(onScene(prompt));
    }
}

TEST_F(DialogContentTest, BothTipsShowAndRemoveThemselves) {
    // The scene enters the stage, so that what is added to it runs.
    drawFrame();
    for (int kind : {GameTips::kBuildAttacked, GameTips::kProtectedAttacked}) {
        SCOPED_TRACE(kind);
        GameTips* tips = GameTips::create();
        ASSERT_NE(tips, nullptr);
        scene->addChild(tips);
        ASSERT_TRUE(GameTips::request(kind));
        // The request alone shows nothing to the test; this update picks it up and adds the tip as
        // a child.
        tips->update(0.1f);
        EXPECT_EQ(tips->getChildrenCount(), 1u);
        ge::GEScheduler* scheduler = director->getScheduler();
        scheduler->update(0.0f);
        // Forty steps of 0.1 make 4.0 seconds; the zero step before them adds no time.
        for (int step = 0; step < 40; ++step) {
            scheduler->update(0.1f);
        }
        EXPECT_EQ(tips->getChildrenCount(), 0u) << "gone after four seconds";
        // The second kind starts on a scene without the first round's node.
        tips->removeFromParentAndCleanup(true);
    }
}

} // namespace
