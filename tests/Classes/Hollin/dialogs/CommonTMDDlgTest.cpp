// The standard message box: its button mask and text, its touch lock, what its delegate hears and
// in which order, its effects, its pause, and its closing from its own buttons through the system
// receiver.
#include "dialogs/CommonTMDDlg.h"

#include "DialogTestSupport.h"
#include "LevelTestData.h"
#include "LogCapture.h"
#include "Object.h"
#include "UILabel.h"
#include "app/SystemEvent.h"
#include "base/GEAutoreleasePool.h"
#include "text/GELabelTTF.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr const char* kMessageBox = "logo/common_tmd_dlg.TMD";

// Writes down what the dialog tells it.
class JournalDelegate : public ICommonTMDDlgDelegate {
public:
    void onTouchOutside() override { calls.push_back("outside"); }
    void onClose() override { calls.push_back("close"); }
    // One list for both calls keeps their order, so a test can tell that "outside" came before
    // "close" and not just that both came.
    std::vector<std::string> calls;
};

class CommonTMDDlgTest : public dialogtest::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        root.write(kMessageBox, leveltest::compileTMD(dialogtest::messageBoxCD()));
        // Keeps whether the registration took effect, so TearDown undoes just what this fixture
        // did and leaves a receiver registered elsewhere in place.
        m_registeredSystem = SystemEvent::getInstance()->registerReceiver("system");
    }
    void TearDown() override {
        if (m_registeredSystem) {
            SystemEvent::getInstance()->unregisterReceiver();
        }
        DialogFixture::TearDown();
    }
    // Gives the scene the dialog at z-order 10 and returns null when creation failed, so callers
    // assert on the result. Mind the argument order: pause comes last here but before closeOnTouch
    // in create, and both are bool, so a swapped pair would compile without a word.
    CommonTMDDlg* open(const std::map<std::string, std::string>& content, int mask, bool closeOnTouch,
                       float lock = 0.0f, int effect = 0, bool pause = false) {
        CommonTMDDlg* dialog = CommonTMDDlg::create(kMessageBox, content, mask, pause, closeOnTouch, lock, effect);
        if (dialog != nullptr) {
            scene->addChild(dialog, 10);
        }
        return dialog;
    }
    // Whether the dialog is still on the scene.
    bool onScene(CommonTMDDlg* dialog) const {
        return scene->getChildren() != nullptr && scene->getChildren()->containsObject(dialog);
    }

private:
    bool m_registeredSystem = false;
};

TEST_F(CommonTMDDlgTest, TheMaskShowsItsObjectsAndTheLabelShowsTheInformation) {
    // The mask is a set of bits: 1 shows ID_CLOSE, 6 shows ID_OK and ID_CANCEL together, 8 shows
    // ID_INFORMATION, and 15 shows the four. The text is written just when bit 8 is set: mask 1
    // with "x" leaves the description's "placeholder", while mask 8 with no content writes an
    // empty string. The tap hint needs the three button bits clear, as in masks 8 and 0.
    struct Case {
        int mask;
        std::map<std::string, std::string> content;
        bool close, ok, cancel, information;
        const char* text;
        // A box that closes on a touch and shows no button says how it closes.
        bool tapHint;
    } cases[] = {
        {8, {{"information", "Saved."}}, false, false, false, true, "Saved.", true},
        {15, {{"information", "All."}}, true, true, true, true, "All.", false},
        {1, {{"information", "x"}}, true, false, false, false, "placeholder", false},
        {6, {}, false, true, true, false, "placeholder", false},
        {8, {}, false, false, false, true, "", true},
        {0, {}, false, false, false, false, "placeholder", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // Nothing is put on the scene and no frame runs, so visibility and text must be right as
        // soon as create returns. With a lock of 0 that includes the tap hint, which a locked box
        // holds back until its lock ends.
        CommonTMDDlg* dialog = CommonTMDDlg::create(kMessageBox, c.content, c.mask, false, true, 0.0f, 0);
        ASSERT_NE(dialog, nullptr);
        GK::Object* content = dialog->getContent();
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->getParent(), dialog);
        EXPECT_EQ(content->findObjectByName("ID_CLOSE", 1)->isVisible(), c.close);
        EXPECT_EQ(content->findObjectByName("ID_OK", 1)->isVisible(), c.ok);
        EXPECT_EQ(content->findObjectByName("ID_CANCEL", 1)->isVisible(), c.cancel);
        auto* label = dynamic_cast<GK::UILabelTTF*>(content->findObjectByName("ID_INFORMATION", 1));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->isVisible(), c.information);
        EXPECT_STREQ(label->getCoreLabel()->getString(), c.text);
        EXPECT_EQ(content->findObjectByName("ID_TAP_HINT", 1)->isVisible(), c.tapHint);
    }
    // One that stays until answered says nothing of touches.
    CommonTMDDlg* kept = CommonTMDDlg::create(kMessageBox, {{"information", "Wait."}}, 8, false, false, 0.0f, 0);
    ASSERT_NE(kept, nullptr);
    // Same mask and lock as the first row; closeOnTouch alone differs and hides the hint.
    EXPECT_FALSE(kept->getContent()->findObjectByName("ID_TAP_HINT", 1)->isVisible());

    // A description without one of the four: the others are set, the missing one is skipped.
    root.write("logo/no_ok.TMD", leveltest::compileTMD(dialogtest::messageBoxCD("ID_OK")));
    CommonTMDDlg* dialog = CommonTMDDlg::create("logo/no_ok.TMD", {}, 2, false, false, 0.0f, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->getContent()->findObjectByName("ID_CLOSE", 1)->isVisible());
}

TEST_F(CommonTMDDlgTest, AnInformationBoxThatShowsTheSameTextIsNotStacked) {
    const unsigned before = scene->getChildrenCount();
    CommonTMDDlg* first = CommonTMDDlg::showInformation(scene, 3, kMessageBox, "Offline", 0.5f, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getZOrder(), 3);
    EXPECT_EQ(first->getInformation(), "Offline");
    const struct Case {
        const char* what;
        const char* text;
        bool same;
    } cases[] = {{"the same text again", "Offline", true}, {"another text", "Taken", false}};
    // With "Offline" on screen, the same text gives back the dialog already there, while "Taken"
    // gets a new one of its own.
    for (const Case& c : cases) {
        CommonTMDDlg* again = CommonTMDDlg::showInformation(scene, 3, kMessageBox, c.text, 0.5f, 0);
        EXPECT_EQ(again == first, c.same) << c.what;
    }
    // The first box and "Taken"; the repeated "Offline" added nothing.
    EXPECT_EQ(scene->getChildrenCount(), before + 2);
    // Once closed, the text may show again.
    first->close();
    CommonTMDDlg* third = CommonTMDDlg::showInformation(scene, 3, kMessageBox, "Offline", 0.5f, 0);
    EXPECT_NE(third, nullptr);
    // One closed and one added leaves before + 2 again. The count is the proof, since first may be
    // freed by now and its address could be used again by third.
    EXPECT_EQ(scene->getChildrenCount(), before + 2);
    EXPECT_EQ(CommonTMDDlg::showInformation(nullptr, 0, kMessageBox, "x", 0.0f, 0), nullptr);
}

TEST_F(CommonTMDDlgTest, AMissingDescriptionGivesNoDialogAndTheScreenStaysTouchable) {
    gktest::LogCapture log;
    EXPECT_EQ(CommonTMDDlg::create("logo/none.TMD", {}, 8, false, true, 0.5f, 0), nullptr);
    EXPECT_EQ(log.countContaining("ERR", "load common dialog logo/none.TMD failed!"), 1u) << log.all();
    tap(50.0f, 50.0f);
    // The tap reaches the layer below, so a failed create leaves no modal touch handling behind.
    EXPECT_EQ(layer->began, 1);
}

TEST_F(CommonTMDDlgTest, ALockedDialogIgnoresTouchesThenAnOutsideTouchTellsTheDelegateAndCloses) {
    JournalDelegate journal;
    dialogtest::RecordingReceiver receiver;
    CommonTMDDlg* dialog = open({{"information", "Hello"}}, 15, true, 0.5f);
    ASSERT_NE(dialog, nullptr);
    dialog->delegate = &journal;
    // Closing takes the dialog off the scene and drops the scene's reference. This one keeps the
    // pointer usable for the later checks and for the second close, until the matching release.
    dialog->retain();
    // The lock's clock starts with the first frame the dialog is on the stage.
    frameAt(now + 0.1);
    EXPECT_FALSE(dialog->areTouchesEnabled());
    // One tap on the buttons and one outside them. While locked the dialog acts on neither, yet
    // still swallows both so that nothing below is touched.
    tap(410.0f, 250.0f);
    tap(50.0f, 50.0f);
    EXPECT_TRUE(journal.calls.empty());
    EXPECT_TRUE(receiver.ids.empty()) << "no button pressed while locked";
    EXPECT_TRUE(onScene(dialog));
    EXPECT_FALSE(belowTouched());

    // The lock is 0.5 s counted from the frame above: 0.35 s is still inside it, and the next step
    // of 0.2 s makes 0.55 s and ends it.
    frameAt(now + 0.35);
    EXPECT_FALSE(dialog->areTouchesEnabled()) << "0.35 s into the lock";
    frameAt(now + 0.2);
    EXPECT_TRUE(dialog->areTouchesEnabled()) << "0.55 s into the lock";
    EXPECT_FALSE(dialog->getContent()->findObjectByName("ID_TAP_HINT", 1)->isVisible()) << "its buttons show";
    // The three buttons lie on one another; ID_CLOSE is the first its window finds under the touch.
    tap(410.0f, 250.0f);
    EXPECT_EQ(receiver.ids, (std::vector<int>{1})) << "a button took it";
    EXPECT_TRUE(journal.calls.empty());
    EXPECT_TRUE(onScene(dialog)) << "a touch taken by a window never closes the dialog itself";

    tap(50.0f, 50.0f);
    // The order is part of the contract: the delegate hears of the outside touch before the
    // closing it causes.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"outside", "close"}));
    EXPECT_FALSE(onScene(dialog));
    EXPECT_FALSE(belowTouched());
    dialog->close();
    EXPECT_EQ(journal.calls.size(), 2u) << "a dialog closes once";
    dialog->release();

    // A box without buttons says a touch closes it only once a touch would.
    CommonTMDDlg* box = open({{"information", "Done."}}, CommonTMDDlg::kButtonInformation, true, 0.5f);
    ASSERT_NE(box, nullptr);
    GK::Object* hint = box->getContent()->findObjectByName("ID_TAP_HINT", 1);
    // Starts the lock's clock; the two frames that follow take it to 0.35 s and 0.55 s, past the
    // 0.5 s lock.
    frameAt(now + 0.1);
    EXPECT_FALSE(hint->isVisible()) << "locked";
    frameAt(now + 0.35);
    frameAt(now + 0.2);
    ASSERT_TRUE(box->areTouchesEnabled());
    EXPECT_TRUE(hint->isVisible());
}

TEST_F(CommonTMDDlgTest, TheCancelButtonClosesItsOwnDialogFromInsideItsHandler) {
    JournalDelegate journal;
    // Opened first, this one lies under the dialog with the cancel button, and closeOnTouch is
    // false so that the last tap cannot close it.
    CommonTMDDlg* kept = open({}, 8, false);
    CommonTMDDlg* dialog = open({}, CommonTMDDlg::kButtonCancel, false);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(kept, nullptr);
    dialog->delegate = &journal;
    frameAt(now + 0.1);
    // The dialog's only owner is the scene: closing it from the button's event frees it once the
    // touch is dispatched, which ASan watches.
    tap(410.0f, 250.0f);
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"close"}));
    // From here on dialog may be a dangling pointer, so the checks look at kept alone.
    frameAt(now + 0.1);
    ASSERT_NE(scene->getChildren(), nullptr);
    EXPECT_TRUE(scene->getChildren()->containsObject(kept)) << "the other dialog stays";
    tap(50.0f, 50.0f);
    EXPECT_FALSE(belowTouched()) << "the dialog left below still holds the screen";
}

TEST_F(CommonTMDDlgTest, EffectsShowAboveTheContentAndThePauseLastsUntilTheDialogCloses) {
    root.write("logo/common_effect_succeed.TMD", leveltest::compileTMD("<begin=Root>\nname=succeed\n<end>\n"));
    root.write("logo/common_effect_failed.TMD", leveltest::compileTMD("<begin=Root>\nname=failed\n<end>\n"));
    // Effects 1 and 2 pick a description each; 0 and the unknown 3 add no child at all.
    struct Case {
        int effect;
        const char* shown;
    } cases[] = {{1, "succeed"}, {2, "failed"}, {3, nullptr}, {0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        CommonTMDDlg* dialog = CommonTMDDlg::create(kMessageBox, {}, 8, false, true, 0.0f, c.effect);
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->getChildren(), nullptr);
        std::vector<std::string> names;
        for (unsigned int i = 0; i < dialog->getChildren()->count(); ++i) {
            auto* child = dynamic_cast<GK::Object*>(dialog->getChildren()->objectAtIndex(i));
            // A child that is no GK::Object goes in as "?", so an unexpected extra node also fails
            // the comparison below.
            names.push_back(child != nullptr ? child->getName() : "?");
        }
        std::vector<std::string> expected{"message_box"};
        if (c.shown != nullptr) {
            expected.push_back(c.shown);
            auto* effect = static_cast<ge::GENode*>(dialog->getChildren()->objectAtIndex(1));
            // Children with a higher z-order are drawn later, which puts the effect over the
            // message box.
            EXPECT_GT(effect->getZOrder(), dialog->getContent()->getZOrder());
        }
        EXPECT_EQ(names, expected);
    }

    CommonTMDDlg* paused = open({}, 8, true, 0.0f, 0, true);
    ASSERT_NE(paused, nullptr);
    EXPECT_TRUE(director->isPaused());
    paused->close();
    EXPECT_FALSE(director->isPaused());

    // Gone with its scene instead of closed: the next screen does not stay paused.
    CommonTMDDlg* gone = open({}, 8, true, 0.0f, 0, true);
    ASSERT_NE(gone, nullptr);
    EXPECT_TRUE(director->isPaused());
    // Skips close, so the resume has to come from the dialog leaving the scene.
    gone->removeFromParentAndCleanup(true);
    EXPECT_FALSE(director->isPaused());
}

TEST_F(CommonTMDDlgTest, TheFirstSharePromptIsTakenOffUntoldAndItsSlotNeverOutlivesIt) {
    CommonTMDDlg::closeFirstShareTips(); // nothing in the slot: nothing happens
    JournalDelegate journal;
    CommonTMDDlg* prompt = open({}, 8, false);
    ASSERT_NE(prompt, nullptr);
    prompt->delegate = &journal;
    CommonTMDDlg::setFirstShareTips(prompt);
    CommonTMDDlg::closeFirstShareTips();
    EXPECT_FALSE(onScene(prompt));
    EXPECT_EQ(CommonTMDDlg::getFirstShareTips(), nullptr);
    EXPECT_TRUE(journal.calls.empty()) << "taken off, not closed: the delegate is not told";

    // A prompt that goes another way (its scene, its own button) empties the slot as it goes.
    CommonTMDDlg* other = open({}, 8, false);
    ASSERT_NE(other, nullptr);
    CommonTMDDlg::setFirstShareTips(other);
    other->removeFromParentAndCleanup(true);
    // Pops the autorelease pool so that the reference left there by create goes too. With the
    // scene's already dropped the dialog is freed, and a slot that still held its address would
    // dangle.
    ge::GEPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(CommonTMDDlg::getFirstShareTips(), nullptr);
    CommonTMDDlg::closeFirstShareTips();
}

} // namespace
