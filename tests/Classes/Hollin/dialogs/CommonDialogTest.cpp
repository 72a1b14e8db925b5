// The one-at-a-time description dialog: its slot, closing on touch, pausing, the system events that
// close it or open the store from it, and a slot that frees itself when the dialog goes with its
// scene.
#include "dialogs/CommonDialog.h"

#include "DialogTestSupport.h"
#include "LogCapture.h"
#include "Object.h"
#include "LevelTestData.h"
#include "app/SystemEvent.h"
#include "hud/PayDialog.h"
#include "StoreTestData.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kShopPrompt = "logo/go_to_crystals_shop.gk";

// The crystal-shop prompt: a window with a "close" button raising system 15 and a "buy" button
// raising system 16, side by side.
std::string shopPromptCD() {
    // The button offsets add to the window's position of 400, 240: close lies at x = 400 - 250 =
    // 150 and buy at 400 + 50 = 450. The taps at 200, 260 and 500, 260 in the tests below depend
    // on these numbers.
    return "<begin=Root>\nname=shop_prompt\n<begin=UIWindow>\nname=prompt\nsrc_x=400\nsrc_y=240\n" +
           dialogtest::buttonCD("close", -250, 0, 15, "system") + dialogtest::buttonCD("buy", 50, 0, 16, "system") +
           "<end>\n<end>\n";
}

// Supplies the prompt's description and the store table, and makes sure that the "system" receiver
// exists, since the prompt's buttons act by raising events to that name. Tests open the prompt
// through open() and follow it through CommonDialog::getOpen().
class CommonDialogTest : public dialogtest::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        root.write(kShopPrompt, shopPromptCD());
        root.write(PayDialog::kStoreTable, storetest::defaultTable());
        m_registeredSystem = SystemEvent::getInstance()->registerReceiver("system");
    }
    void TearDown() override {
        // The open dialog is held statically and may have paused the director, so it is closed
        // while the scene still exists.
        CommonDialog::close();
        PayDialog::resetStore();
        if (m_registeredSystem) {
            SystemEvent::getInstance()->unregisterReceiver();
        }
        DialogFixture::TearDown();
    }
    // Returns null without touching the scene when create() refuses. The pause and the slot come
    // from create(); adding to the scene only puts the dialog on screen.
    CommonDialog* open(bool pause, bool closeOnTouch) {
        CommonDialog* dialog = CommonDialog::create(kShopPrompt, pause, closeOnTouch);
        if (dialog != nullptr) {
            scene->addChild(dialog, 10);
        }
        return dialog;
    }

private:
    // True only if this fixture did the registering, so that teardown leaves a receiver registered
    // elsewhere in place.
    bool m_registeredSystem = false;
};

TEST_F(CommonDialogTest, OneDialogAtATimeAndCloseFreesTheSlotAndResumesTheDirector) {
    CommonDialog::close();
    EXPECT_EQ(CommonDialog::getOpen(), nullptr) << "closing with none open does nothing";

    CommonDialog* dialog = open(true, false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(CommonDialog::getOpen(), dialog);
    EXPECT_TRUE(director->isPaused());
    ASSERT_NE(dialog->getContent(), nullptr);
    EXPECT_EQ(dialog->getContent()->getParent(), dialog);

    gktest::LogCapture log;
    // A second dialog is refused and the first stays open, so a caller has to close the old one
    // before creating another.
    EXPECT_EQ(CommonDialog::create(kShopPrompt, false, false), nullptr);
    EXPECT_EQ(log.countContaining("ERR", "GotoCrystalsShop global variable already exist!"), 1u) << log.all();
    EXPECT_EQ(CommonDialog::getOpen(), dialog) << "the open dialog stays";

    CommonDialog::close();
    EXPECT_EQ(CommonDialog::getOpen(), nullptr);
    EXPECT_FALSE(director->isPaused());
    ASSERT_NE(open(false, false), nullptr) << "a new one opens after the close";
}

TEST_F(CommonDialogTest, AMissingDescriptionGivesNoDialogAndLeavesTheSlotAndScreenFree) {
    gktest::LogCapture log;
    // Asks for a pause and for closing on touch, so the checks below show that a failed load
    // leaves neither behind: the director runs on and the tap reaches the layer below.
    EXPECT_EQ(CommonDialog::create("logo/none.gk", true, true), nullptr);
    EXPECT_EQ(log.countContaining("ERR", "load common dialog logo/none.gk failed!"), 1u) << log.all();
    EXPECT_EQ(CommonDialog::getOpen(), nullptr);
    EXPECT_FALSE(director->isPaused());
    tap(50.0f, 50.0f);
    EXPECT_EQ(layer->began, 1);
    EXPECT_NE(open(false, false), nullptr);
}

TEST_F(CommonDialogTest, TouchesOutsideCloseOnlyWhenAskedAndItsButtonsRaiseTheirEvents) {
    CommonDialog* stays = open(false, false);
    ASSERT_NE(stays, nullptr);
    frameAt(now + 0.1);
    tap(50.0f, 50.0f);
    EXPECT_EQ(CommonDialog::getOpen(), stays);
    // The dialog takes the touch even when it does not close on it, so nothing beneath reacts.
    EXPECT_FALSE(belowTouched());
    // The close button raises system 15, closing the dialog from inside its own touch.
    tap(200.0f, 260.0f);
    EXPECT_EQ(CommonDialog::getOpen(), nullptr);
    frameAt(now + 0.1);

    ASSERT_NE(open(false, true), nullptr);
    frameAt(now + 0.1);
    tap(50.0f, 50.0f);
    EXPECT_EQ(CommonDialog::getOpen(), nullptr) << "closed by the touch outside";
    EXPECT_FALSE(belowTouched());
    frameAt(now + 0.1);

    // The buy button raises system 16: the prompt closes; the game has no store screen to open yet.
    ASSERT_NE(open(false, false), nullptr);
    frameAt(now + 0.1);
    gktest::LogCapture log;
    tap(500.0f, 260.0f);
    EXPECT_EQ(CommonDialog::getOpen(), nullptr);
    EXPECT_EQ(log.countContaining("ERR", "SETID_PUSH_STORE: the store screen is not there"), 1u) << log.all();
}

TEST_F(CommonDialogTest, ThePayEventClosesThePromptAndShowsOnePayDialog) {
    // The pay dialog loads its own description, so one with the crystals_cnt label has to exist
    // before the event is raised.
    root.write("logo/pay_dlg_gamecenter.TMD",
               leveltest::compileTMD("<begin=Root>\nname=pay\n<begin=UILabelTTF>\nname=crystals_cnt\ntext=-\n"
                                     "font_name=interface\nfont_size=20\n<end>\n<end>\n"));
    ASSERT_NE(open(false, false), nullptr);
    GK::EventData pay;
    pay.eventId = SETID_SHOW_PAY_DIALOG;
    pay.eventTarget = "system";
    EXPECT_TRUE(GK::dispatchEvent(-1, pay));
    EXPECT_EQ(CommonDialog::getOpen(), nullptr);
    auto* shown = dynamic_cast<PayDialog*>(scene->getChildByTag(3333333));
    ASSERT_NE(shown, nullptr);
    // The same event again, with a pay dialog already showing, is still handled but has to leave
    // the first one in place.
    EXPECT_TRUE(GK::dispatchEvent(-1, pay));
    EXPECT_EQ(scene->getChildByTag(3333333), shown) << "one pay dialog at a time";
    unsigned int payDialogs = 0;
    // getChildByTag() returns just the first match, so a second pay dialog with the same tag would
    // go unnoticed above. Counting the scene's children by type rules that out.
    for (unsigned int i = 0; i < scene->getChildren()->count(); ++i) {
        payDialogs += dynamic_cast<PayDialog*>(scene->getChildren()->objectAtIndex(i)) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(payDialogs, 1u);
}

TEST_F(CommonDialogTest, ADialogGoneWithItsSceneFreesTheSlotAndThePause) {
    ASSERT_NE(open(true, true), nullptr);
    frameAt(now + 0.1);
    ge::GEScene* next = ge::GEScene::create();
    director->replaceScene(next);
    // replaceScene() only names the next scene; the switch, and with it the end of the old scene
    // and its dialog, happens as frames run.
    frameAt(now + 0.1);
    frameAt(now + 0.1);
    EXPECT_EQ(CommonDialog::getOpen(), nullptr) << "the old scene took its dialog with it";
    EXPECT_FALSE(director->isPaused()) << "the next screen does not stay paused";
    // Created directly because open() would add it to the fixture's scene, which has just been
    // replaced.
    CommonDialog* again = CommonDialog::create(kShopPrompt, false, false);
    ASSERT_NE(again, nullptr);
    next->addChild(again);
}

} // namespace
