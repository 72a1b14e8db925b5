// What both text-entry dialogs share: their one-line field; a tap on the field takes the keyboard and a tap elsewhere
// gives it back while a drag does neither; the dialog rises over a keyboard that would cover its field and comes back
// down; and the checks of typed text.
#include "dialogs/TextEntryHelper.h"

#include "DirectorFixture.h"
#include "nodes/GENode.h"
#include "text/GEIMEDelegate.h"
#include "text/GEIMEDispatcher.h"
#include "text/GETextFieldTTF.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The field's box on the screen: its parent stands at (300, 100), the field at the parent's origin
// with anchor (0, 0.5), 208 x 40, so it covers x 300..508 and y 80..120.
constexpr float kFieldGroupX = 300.0f;
constexpr float kFieldGroupY = 100.0f;

// The dialog here is a bare node that no scene holds: dialog, then group, then field. The fixture
// therefore enters and exits it by hand, and lets its moves play by running frames.
class TextEntryHelperTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        dialog = ge::GENode::create();
        // A reference of the test's own, given back in TearDown, keeps the dialog through the
        // frames that runFor runs; the group and the field live as long as their parents hold
        // them.
        dialog->retain();
        ge::GENode* group = ge::GENode::create();
        group->setPosition(kFieldGroupX, kFieldGroupY);
        dialog->addChild(group);
        field = ge::GETextFieldTTF::textFieldWithPlaceHolder("code", ge::GESize(208.0f, 40.0f),
                                                             ge::kGETextAlignmentLeft, "", 18.0f);
        ASSERT_NE(field, nullptr);
        field->setAnchorPoint(ge::GEPoint(0.0f, 0.5f));
        group->addChild(field);
        dialog->onEnter();
    }
    void TearDown() override {
        // The keyboard is given up first, while the field still exists, so the shared dispatcher
        // does not keep this test's field as its delegate.
        field->detachWithIME();
        dialog->onExit();
        dialog->release();
        DirectorFixture::TearDown();
    }
    bool attached() const { return ge::GEIMEDispatcher::sharedDispatcher()->getAttachedDelegate() == field; }
    // Runs frames for `seconds` in steps of 1/20 s.
    void runFor(double seconds) {
        // frameAt moves now forward, which ends the loop. The extra 0.001 keeps rounding from
        // cutting the time short: for 0.3 s the sixth frame stands at 0.30, still under 0.301, so
        // a seventh runs and 0.35 s pass.
        for (double end = now + seconds + 0.001; now < end;) {
            frameAt(now + 0.05);
        }
    }

    ge::GENode* dialog = nullptr;
    ge::GETextFieldTTF* field = nullptr;
};

// Two rules meet here. The way from start to end, cut to whole points on each axis, must stay
// below 6 to count as a tap: 5.9 gives 5 and passes, 6 does not. Then the field's box decides, its
// edges included: (508, 120) is on it, (299, 100) is not. The drags that start without the
// keyboard end on the field, so only their distance can turn them down.
TEST_F(TextEntryHelperTest, ATapOnTheFieldTakesTheKeyboardATapElsewhereGivesItBackADragDoesNeither) {
    const struct Case {
        const char* what;
        bool attachedBefore;
        ge::GEPoint start;
        ge::GEPoint end;
        bool attachedAfter;
    } cases[] = {
        {"tap in the middle", false, {400, 100}, {400, 100}, true},
        {"tap moving 5 points each way", false, {400, 100}, {405, 95}, true},
        {"tap moving 5.9 points counts as 5", false, {400, 100}, {405.9f, 105.9f}, true},
        {"drag of 6 points ending on the field", false, {394, 100}, {400, 100}, false},
        {"drag of 6 points down ending on the field", false, {400, 106}, {400, 100}, false},
        {"tap on the left edge", false, {300, 100}, {300, 100}, true},
        {"tap on the top right corner", false, {508, 120}, {508, 120}, true},
        {"tap just above the field", false, {400, 121}, {400, 121}, false},
        {"tap just left of the field", false, {299, 100}, {299, 100}, false},
        {"tap elsewhere gives the keyboard back", true, {100, 300}, {100, 300}, false},
        {"drag elsewhere keeps it", true, {100, 300}, {140, 300}, true},
        {"tap on the field keeps it", true, {450, 90}, {450, 90}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one field, so each sets the keyboard's state itself instead of
        // inheriting the former case's result.
        if (c.attachedBefore) {
            ASSERT_TRUE(field->attachWithIME());
        } else {
            field->detachWithIME();
        }
        // A new helper for each case carries over no start point from the touch before.
        TextEntryHelper entry;
        entry.touchBegan(c.start);
        entry.touchEnded(field, c.end);
        EXPECT_EQ(attached(), c.attachedAfter);
    }
}

TEST_F(TextEntryHelperTest, TheDialogRisesSoTheFieldClearsTheKeyboardByThirtyPointsAndComesBack) {
    const struct Case {
        const char* what;
        ge::GERect keyboard;
        // Keyboard top + 30 - 80: a top of 200 gives 150, and a keyboard from 40 with height 100
        // gives 140 + 30 - 80 = 90. A top at or under 80 moves nothing, even where the gap is less
        // than 30 points, as with 60.
        float dialogY; // after the keyboard's move
    } cases[] = {
        // The field's bottom edge is at 80; the dialog moves it to the keyboard's top + 30.
        {"keyboard up to 200", ge::GERect(0, 0, 800, 200), 150.0f},
        {"keyboard starting higher", ge::GERect(0, 40, 800, 100), 90.0f},
        {"keyboard below the field", ge::GERect(0, 0, 800, 60), 0.0f},
        {"keyboard top level with the field", ge::GERect(0, 0, 800, 80), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialog->setPosition(0.0f, 0.0f);
        ge::GEIMEKeyboardNotificationInfo info;
        info.end = c.keyboard;
        info.duration = 0.25f;
        TextEntryHelper::keyboardWillShow(dialog, field, info);
        // 0.3 s outlasts the move's 0.25 s, so the position is read at rest.
        runFor(0.3);
        EXPECT_FLOAT_EQ(dialog->getPositionX(), 0.0f);
        EXPECT_NEAR(dialog->getPositionY(), c.dialogY, 0.01f);
        if (c.dialogY > 0.0f) {
            // (0, 0) in the field's own space is its lower left corner whatever the anchor, so
            // this is the height of the bottom edge after the move.
            const float bottom = field->convertToWorldSpace(ge::GEPoint(0.0f, 0.0f)).y;
            EXPECT_NEAR(bottom, c.keyboard.origin.y + c.keyboard.size.height + 30.0f, 0.01f);
        }
        TextEntryHelper::keyboardWillHide(dialog, info);
        runFor(0.3);
        EXPECT_NEAR(dialog->getPositionY(), 0.0f, 0.01f) << "back at (0, 0)";
    }
}

TEST_F(TextEntryHelperTest, AnAddedFieldStandsOnItsParentAnchoredLeftWithItsDelegateAndAHintUnlikeTypedText) {
    ge::GETextFieldDelegate delegate;
    ge::GENode* parent = ge::GENode::create();
    dialog->addChild(parent);
    ge::GETextFieldTTF* added = TextEntryHelper::addField(parent, "Your nickname", &delegate);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getParent(), parent);
    EXPECT_EQ(added->getDelegate(), &delegate);
    EXPECT_STREQ(added->getPlaceHolder(), "Your nickname");
    // The hint is kept apart from the text: an untouched field reports an empty string, not its
    // placeholder.
    EXPECT_STREQ(added->getString(), "") << "nothing typed yet";
    EXPECT_TRUE(added->getAnchorPoint().equals(ge::GEPoint(0.0f, 0.5f))) << "the box starts at the parent's x";
    EXPECT_EQ(added->getHorizontalAlignment(), ge::kGETextAlignmentLeft);
    EXPECT_EQ(added->getVerticalAlignment(), ge::kGEVerticalTextAlignmentCenter);
    const ge::geColor3B black{0, 0, 0};
    EXPECT_TRUE(added->getColor() == black) << "typed text in black on the white box";
    EXPECT_FALSE(added->getColorSpaceHolder() == added->getColor()) << "the hint never looks like typed text";
    // The field goes before its delegate does.
    parent->removeFromParentAndCleanup(true);
}

// The checks judge content, not length: an empty text passes all three, so a caller that needs
// some text has to test for that itself. A space, a tab and 0x7F are valid UTF-8 but bar a text
// from being a nickname.
TEST(TextEntryChecks, NicknamesDigitsAndUtf8) {
    const struct Case {
        // The lone continuation byte and its "a" are two joined literals, because the letter a
        // would otherwise be read as one more hex digit of the escape.
        std::string text;
        bool utf8;
        bool nickname;
        bool digits;
    } cases[] = {
        {"abc", true, true, false},
        {"0123456789", true, true, true},
        {"a b", true, false, false},
        {"a\tb", true, false, false},
        {"\x7f", true, false, false},
        {"\xC3\xA9t\xC3\xA9", true, true, false},        // été
        {"\xE6\xB0\xB4\xE6\x99\xB6", true, true, false}, // two CJK characters
        {"\xF0\x9F\x98\x80", true, true, false},         // a four-byte character
        {"\xC3", false, false, false},                   // cut short
        {"\xE6\xB0", false, false, false},               // cut short
        {"\xC0\xAF", false, false, false},               // overlong "/"
        {"\xED\xA0\x80", false, false, false},           // a surrogate
        {"\xF4\x90\x80\x80", false, false, false},       // past U+10FFFF
        {"\x80"
         "a",
         false, false, false},                 // a lone continuation byte
        {"12\xEF\xBC\x93", true, true, false}, // a full-width digit is no digit
        {"", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(textentry::isValidUtf8(c.text.data(), c.text.size()), c.utf8);
        EXPECT_EQ(textentry::isNicknameText(c.text.data(), c.text.size()), c.nickname);
        EXPECT_EQ(textentry::isDigits(c.text.data(), c.text.size()), c.digits);
    }
}

} // namespace
