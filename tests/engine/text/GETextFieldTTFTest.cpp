/*
 * Drives a text field the way an input method does and checks what it stores, shows and draws.
 * Most steps go through the shared input dispatcher: a test attaches the field, dispatches text or
 * a backspace, then compares two strings, the text entered so far and the string the underlying
 * label shows, which is the placeholder while nothing is entered. A recording delegate logs the
 * texts it is offered, and its flags steer the attaching, inserting and drawing. The last test
 * opens a window shell of its own and feeds it SDL events, so the same field is reached from the
 * outer end.
 */
#include "text/GETextFieldTTF.h"

#include "../nodes/SpriteTestSupport.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "platform/GEEGLView.h"
#include "platform/GEViewShell.h"
#include "shell/GEHost.h"
#include "text/GEIMEDispatcher.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace ge;
using testsupport::RGBA;

namespace {

// Logs what it is asked and answers as told.
class RecordingDelegate : public GETextFieldDelegate {
public:
    // True refuses the input: attachWithIME then returns false and the keyboard stays closed.
    bool vetoAttach = false;
    bool vetoText = false;
    // The answer for a text that is exactly "\n". True keeps the field attached, false lets the
    // newline end the input.
    bool takeNewline = false;
    bool vetoDraw = false;
    std::vector<std::string> inserted;
    std::vector<std::string> deleted;

    bool onTextFieldAttachWithIME(GETextFieldTTF*) override { return vetoAttach; }
    // The string is built from the pointer and the length, so no byte past the length is read. A
    // newline is offered in a call of its own after the text before it, which lets one dispatch
    // get two different answers.
    bool onTextFieldInsertText(GETextFieldTTF*, const char* text, int length) override {
        inserted.emplace_back(text, static_cast<size_t>(length));
        return inserted.back() == "\n" ? takeNewline : vetoText;
    }
    bool onTextFieldDeleteBackward(GETextFieldTTF*, const char* text, int length) override {
        deleted.emplace_back(text, static_cast<size_t>(length));
        // False lets the deletion go ahead; the log holds the bytes that were about to go.
        return false;
    }
    bool onDraw(GETextFieldTTF*) override { return vetoDraw; }
};

// The caller gets no reference of its own: a test that has to decide when the field dies must
// retain it first.
GETextFieldTTF* makeField(const char* placeholder = "your nick name") {
    return GETextFieldTTF::textFieldWithPlaceHolder(placeholder, GESize(0, 0), kGETextAlignmentCenter, "Helvetica", 24);
}

void type(const char* text) {
    // The length counts bytes, not characters: "c\xC3\xA9" is passed as 3.
    GEIMEDispatcher::sharedDispatcher()->dispatchInsertText(text, static_cast<int>(std::strlen(text)));
}

class TextFieldTest : public spritetest::SpriteSceneTest {
protected:
    bool attached(GETextFieldTTF* field) const {
        return GEIMEDispatcher::sharedDispatcher()->getAttachedDelegate() == field;
    }
};

TEST_F(TextFieldTest, TypingAppendsAndANewlineEndsTheInputUnlessTheDelegateTakesIt) {
    GETextFieldTTF* field = makeField();
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->getString(), "");
    // The qualified call reads the label's own string, past the field's getString, and so tells
    // what is shown from what was entered.
    EXPECT_STREQ(field->GELabelTTF::getString(), "your nick name") << "the placeholder is shown";
    EXPECT_EQ(field->getColorSpaceHolder(), (geColor3B{127, 127, 127}));

    ASSERT_TRUE(field->attachWithIME());
    EXPECT_TRUE(view->keyboardOpen);
    // One dispatch carries text and newline. "ab" is appended first, then the newline detaches the
    // field and closes the keyboard; the newline itself is not stored.
    type("ab\n");
    EXPECT_STREQ(field->getString(), "ab");
    EXPECT_STREQ(field->GELabelTTF::getString(), "ab");
    EXPECT_EQ(field->getCharCount(), 2);
    EXPECT_FALSE(attached(field)) << "the newline ends the input";
    EXPECT_FALSE(view->keyboardOpen);

    ASSERT_TRUE(field->attachWithIME());
    type("\n");
    EXPECT_STREQ(field->getString(), "ab");
    EXPECT_FALSE(attached(field));

    RecordingDelegate delegate;
    field->setDelegate(&delegate);
    delegate.takeNewline = true;
    ASSERT_TRUE(field->attachWithIME());
    // With the newline taken the field stays attached, yet the rest of the same dispatch is
    // dropped: "ignored" reaches neither the field nor the delegate.
    type("c\xC3\xA9\nignored");
    EXPECT_STREQ(field->getString(), "ab"
                                     "c\xC3\xA9");
    // Characters are counted, not bytes: a, b, c and the two-byte C3 A9 make 4, though the string
    // is 5 bytes long.
    EXPECT_EQ(field->getCharCount(), 4);
    EXPECT_TRUE(attached(field)) << "the delegate took the newline";
    EXPECT_TRUE(view->keyboardOpen);
    EXPECT_EQ(delegate.inserted, (std::vector<std::string>{"c\xC3\xA9", "\n"}));

    // A vetoed text is not appended, and its newline is not acted on either.
    delegate.vetoText = true;
    delegate.takeNewline = false;
    // takeNewline is false here, so a newline that was looked at would end the input. Still being
    // attached shows that the veto of "zz" stopped the dispatch before it.
    type("zz\n");
    EXPECT_STREQ(field->getString(), "abc\xC3\xA9");
    EXPECT_TRUE(attached(field));
    delegate.vetoText = false;

    // Text is bounded by its length: no zero need follow it.
    std::unique_ptr<char[]> unterminated(new char[3]{'x', 'y', 'z'});
    // Three bytes without a terminator and a length of 2: "xy" is added, and neither the z nor
    // anything after it may be read.
    GEIMEDispatcher::sharedDispatcher()->dispatchInsertText(unterminated.get(), 2);
    EXPECT_STREQ(field->getString(), "abc\xC3\xA9xy");

    // The placeholder changes nothing visible while text is entered.
    field->setPlaceHolder("other");
    EXPECT_STREQ(field->GELabelTTF::getString(), "abc\xC3\xA9xy");
    EXPECT_STREQ(field->getPlaceHolder(), "other");
    field->setDelegate(nullptr);
    EXPECT_TRUE(field->detachWithIME());
    EXPECT_FALSE(view->keyboardOpen);

    // A delegate that refuses the keyboard keeps it closed.
    delegate.vetoAttach = true;
    field->setDelegate(&delegate);
    EXPECT_FALSE(field->attachWithIME());
    EXPECT_FALSE(view->keyboardOpen);
    field->setDelegate(nullptr);

    // A field that goes while attached leaves nothing attached.
    GETextFieldTTF* shortLived = makeField();
    // This reference carries the field through the emptying of the pool, so that the release below
    // is the one that destroys it while it is still attached.
    shortLived->retain();
    ASSERT_TRUE(shortLived->attachWithIME());
    GEPoolManager::sharedPoolManager()->pop();
    shortLived->release();
    EXPECT_EQ(GEIMEDispatcher::sharedDispatcher()->getAttachedDelegate(), nullptr);
    // With nothing attached the text has no receiver; the call must simply return without touching
    // the destroyed field.
    type("lost");
}

TEST_F(TextFieldTest, BackspaceDeletesWholeUtf8Characters) {
    GETextFieldTTF* field = makeField();
    RecordingDelegate delegate;
    field->setDelegate(&delegate);
    ASSERT_TRUE(field->attachWithIME());

    // Three bytes, two characters. The backspace steps back over the continuation byte A9 to the
    // lead byte C3 and removes both, so the delegate sees them as one deletion.
    field->setString("a\xC3\xA9");
    EXPECT_EQ(field->getCharCount(), 2);
    GEIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    EXPECT_STREQ(field->getString(), "a");
    EXPECT_EQ(field->getCharCount(), 1);
    EXPECT_EQ(delegate.deleted, (std::vector<std::string>{"\xC3\xA9"}));

    GEIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    EXPECT_STREQ(field->getString(), "");
    EXPECT_EQ(field->getCharCount(), 0);
    EXPECT_STREQ(field->GELabelTTF::getString(), "your nick name") << "the placeholder is back";
    // The third backspace meets an empty text and the delegate is not asked, so its log stays at
    // the two earlier entries.
    GEIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    EXPECT_EQ(delegate.deleted.size(), 2u) << "nothing to delete";

    // Bytes that are all continuation bytes: the scan stops at the start of the text.
    field->setString("\xA9\xA9");
    GEIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    EXPECT_STREQ(field->getString(), "");
    EXPECT_EQ(delegate.deleted.back(), "\xA9\xA9");
}

TEST_F(TextFieldTest, ThePlaceholderDrawsInItsOwnColourAndTheLabelKeepsItsColour) {
    GETextFieldTTF* field = makeField("MMMM");
    field->setColor(geColor3B{255, 0, 0});
    field->setPosition(400, 240);
    scene->addChild(field);

    // The brightest pixel of the field's box.
    auto brightest = [&]() {
        drawFrame();
        const GESize size = field->getContentSize();
        RGBA best;
        for (const RGBA& p : readRect(static_cast<int>(400 - size.width / 2), static_cast<int>(240 - size.height / 2),
                                      static_cast<int>(size.width), static_cast<int>(size.height))) {
            if (p.r + p.g + p.b > best.r + best.g + best.b) {
                best = p;
            }
        }
        return best;
    };

    EXPECT_TRUE(testsupport::pixelNear(brightest(), RGBA{127, 127, 127, 255}, 3)) << "the grey placeholder";
    // Asked after a frame was drawn: showing the grey placeholder must not overwrite the label's
    // own colour.
    EXPECT_EQ(field->getColor(), (geColor3B{255, 0, 0}));

    field->setString("MMMM");
    EXPECT_TRUE(testsupport::pixelNear(brightest(), RGBA{255, 0, 0, 255}, 3)) << "typed text in the label's colour";

    RecordingDelegate delegate;
    delegate.vetoDraw = true;
    field->setDelegate(&delegate);
    // Red is the one channel the label's colour has, so no red in the box means no glyph was
    // drawn.
    EXPECT_EQ(brightest().r, 0) << "the delegate vetoed drawing";
    field->setDelegate(nullptr);
    EXPECT_TRUE(noGLError());
}

// The whole path of a key: SDL event, window shell connected as the host connects it, input-method
// dispatcher, text field, and the keyboard the field opens and closes on the host's view.
TEST(TextFieldOnTheHost, KeyboardEventsReachTheFieldAndTheNumberPadOpens) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
    std::unique_ptr<GEViewShell> shell = GEViewShell::open(800, 480, "text field");
    ASSERT_NE(shell, nullptr);
    // The shell must be connected before the field attaches, or the view's request for a keyboard
    // would not reach it.
    geConnectShellToEngine(*shell);
    GEEGLView* view = GEEGLView::sharedOpenGLView();
    view->setDesignResolutionSize(800, 480, kResolutionShowAll);
    GEDirector* director = GEDirector::sharedDirector();
    director->setOpenGLView(view);

    GETextFieldTTF* field = makeField("code");
    field->setKeyboardType(GETextFieldTTF::kKeyboardNumberPad);
    ASSERT_TRUE(field->attachWithIME());
    EXPECT_TRUE(shell->isKeyboardOpen());
    EXPECT_EQ(shell->getKeyboardType(), GEViewShell::kKeyboardNumberPad);

    // SDL reports characters as text events and Backspace and Return as key events. "12",
    // Backspace, "3", Return therefore leaves "13" and ends the input.
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    SDL_strlcpy(text.text.text, "12", sizeof(text.text.text));
    EXPECT_TRUE(shell->handleInputEvent(text));
    key.key.keysym.sym = SDLK_BACKSPACE;
    EXPECT_TRUE(shell->handleInputEvent(key));
    SDL_strlcpy(text.text.text, "3", sizeof(text.text.text));
    EXPECT_TRUE(shell->handleInputEvent(text));
    key.key.keysym.sym = SDLK_RETURN;
    EXPECT_TRUE(shell->handleInputEvent(key));
    EXPECT_STREQ(field->getString(), "13");
    EXPECT_FALSE(shell->isKeyboardOpen()) << "Enter ended the input";

    field->setKeyboardType(GETextFieldTTF::kKeyboardDefault);
    ASSERT_TRUE(field->attachWithIME());
    EXPECT_EQ(shell->getKeyboardType(), GEViewShell::kKeyboardDefault);

    // The director goes while the window still exists; the shell is closed later, when its pointer
    // leaves the scope.
    director->purgeDirector();
}

} // namespace
