// The window shell: SDL's mouse, finger and keyboard events as the view's touches and the keyboard
// sink's text, the shell's frame as the view's, and the last frame kept for the screenshot.
#include "platform/GEViewShell.h"

#include "platform/GEDisplayLink.h"
#include "platform/GEEGLView.h"

#include "RecordingTouchDelegate.h"
#include "TestSupport.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using ge::GEViewShell;
using testsupport::RecordingTouchDelegate;

// A 1136 x 640 window showing the 800 x 480 design area at scale 4/3, 34.67 pixels from the left.
class GEViewShellTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps gtest from running the test body, so the tests can use the
    // shell without checking it again.
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // Loaded for the whole process, as the host does, so the GL driver outlives the window.
        ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
        // The shell opens before the view is fetched, because the view takes its frame from the
        // shell. The design size follows, since the show-all fit is worked out from that frame:
        // min(1136 / 800, 640 / 480) = 4/3, which leaves (1136 - 800 * 4/3) / 2 = 34.67 pixels on
        // the left.
        shell = GEViewShell::open(1136, 640, "test");
        ASSERT_NE(shell, nullptr);
        view = ge::GEEGLView::sharedOpenGLView();
        view->setDesignResolutionSize(800, 480, ge::kResolutionShowAll);
        view->setTouchDelegate(&recorder);
    }
    // Touch slots are static state of the view protocol and outlive the fixture. The finger test,
    // for one, ends with finger 12 still down in slot 1, a slot the cancelling test expects to be
    // free.
    void TearDown() override { ge::GEEGLViewProtocol::resetTouches(); }

    static SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
        e.button.which = which;
        return e;
    }
    static SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
        return e;
    }
    // A finger at a point given in window pixels.
    static SDL_Event finger(Uint32 type, SDL_TouchID device, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = id;
        // SDL reports finger positions as fractions of the window, not pixels, so x = 168 goes in
        // as 168 / 1136 = 0.148 and the shell has to scale it back.
        e.tfinger.x = x / 1136.0f;
        e.tfinger.y = y / 640.0f;
        return e;
    }

    std::unique_ptr<GEViewShell> shell;
    ge::GEEGLView* view = nullptr;
    RecordingTouchDelegate recorder;
};

TEST_F(GEViewShellTest, TheViewTakesItsFrameFromTheShellsDrawable) {
    EXPECT_EQ(view->getFrameSize().width, 1136.0f);
    EXPECT_EQ(view->getFrameSize().height, 640.0f);
    EXPECT_TRUE(view->isOpenGLReady());
}

// Colour with alpha and nothing else: no depth or stencil buffer, which nothing the engine draws uses
// and which a software renderer would clear with every frame.
TEST_F(GEViewShellTest, TheContextHasRgba8ColourAndNoDepthOrStencilBuffer) {
    const struct {
        GLenum query;
        GLint bits;
    } cases[] = {{GL_RED_BITS, 8},   {GL_GREEN_BITS, 8}, {GL_BLUE_BITS, 8},
                 {GL_ALPHA_BITS, 8}, {GL_DEPTH_BITS, 0}, {GL_STENCIL_BITS, 0}};
    for (const auto& c : cases) {
        // Starts at -1 because a rejected query leaves the variable untouched; starting at 0 would
        // let the depth and stencil cases pass without an answer.
        GLint bits = -1;
        glGetIntegerv(c.query, &bits);
        EXPECT_EQ(bits, c.bits) << "query 0x" << std::hex << c.query;
    }
}

TEST_F(GEViewShellTest, TheLeftButtonIsOneTouchInDesignPoints) {
    // Window pixels become design points by taking off the left margin and dividing by the scale:
    // (168 - 34.67) / (4/3) = 100 and 80 / (4/3) = 60.
    EXPECT_TRUE(shell->handleInputEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 168, 80)));
    // The motion event carries no button state here, so the shell has to remember the press to
    // know that this is a drag.
    EXPECT_TRUE(shell->handleInputEvent(mouseMotion(308, 160)));
    EXPECT_TRUE(shell->handleInputEvent(mouseButton(SDL_MOUSEBUTTONUP, 308, 160)));
    // Not touches: motion with no button held, the right button, clicks SDL makes from fingers.
    EXPECT_FALSE(shell->handleInputEvent(mouseMotion(10, 10)));
    EXPECT_FALSE(shell->handleInputEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT)));
    EXPECT_FALSE(shell->handleInputEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)));

    // Comparing the whole list also proves that the three refused events above left no line
    // behind.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"began 0@100,60", "moved 0@205,120", "ended 0@205,120"}));
}

TEST_F(GEViewShellTest, FingersAreTouchesOfTheirOwnAndSyntheticOnesAreDropped) {
    // Slots are handed out in order of arrival, whatever the SDL finger id: finger 11 gets slot 0
    // and finger 12 gets slot 1.
    shell->handleInputEvent(finger(SDL_FINGERDOWN, 3, 11, 168, 80));
    shell->handleInputEvent(finger(SDL_FINGERDOWN, 3, 12, 308, 160));
    EXPECT_FALSE(shell->handleInputEvent(finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 500, 500)))
        << "a finger SDL makes from the mouse";
    // The moved set holds just the finger that moved, so slot 0 is absent from the expected line
    // although finger 11 is still down.
    shell->handleInputEvent(finger(SDL_FINGERMOTION, 3, 12, 448, 160));
    shell->handleInputEvent(finger(SDL_FINGERUP, 3, 11, 168, 80));
    shell->handleInputEvent(finger(SDL_FINGERUP, 3, 99, 0, 0)); // never went down here

    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"began 0@100,60", "began 1@205,120", "moved 1@310,120", "ended 0@100,60"}));
}

TEST_F(GEViewShellTest, CancellingEndsEveryTouchInProgress) {
    // The mouse and the fingers draw on the same slots: the button takes 0 and the finger takes 1.
    shell->handleInputEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 168, 80));
    shell->handleInputEvent(finger(SDL_FINGERDOWN, 3, 11, 308, 160));
    recorder.calls.clear();
    shell->cancelTouches();
    // The two cancellations arrive as separate calls, and the test does not depend on which comes
    // first.
    std::sort(recorder.calls.begin(), recorder.calls.end());
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"cancelled 0@100,60", "cancelled 1@205,120"}));
    recorder.calls.clear();
    // Cancelling also forgets the held button, so the release that follows has no touch to end and
    // must not be reported as a second ending.
    EXPECT_FALSE(shell->handleInputEvent(mouseButton(SDL_MOUSEBUTTONUP, 168, 80))) << "the button was let go of";
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(GEViewShellTest, TypingReachesTheKeyboardSinkOnlyWhileTheKeyboardIsOpen) {
    std::string typed;
    ge::GEKeyboardSink sink;
    // The text comes as a pointer and a length, so the length decides how much is appended.
    sink.insertText = [&typed](const char* t, int length) { typed.append(t, static_cast<size_t>(length)); };
    sink.deleteBackward = [&typed] {
        if (!typed.empty()) {
            typed.pop_back();
        }
    };
    shell->setKeyboardSink(std::move(sink));
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "ab", sizeof(text.text.text));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;

    EXPECT_FALSE(shell->handleInputEvent(text)) << "the keyboard is closed";
    // The keyboard is opened through the view, as the engine does it, and the shell has to follow.
    view->setIMEKeyboardState(true);
    EXPECT_TRUE(shell->isKeyboardOpen());
    EXPECT_TRUE(shell->handleInputEvent(text));
    key.key.keysym.sym = SDLK_BACKSPACE;
    EXPECT_TRUE(shell->handleInputEvent(key));
    // Return produces no text input event of its own, so the shell passes it to the sink as a
    // newline.
    key.key.keysym.sym = SDLK_RETURN;
    EXPECT_TRUE(shell->handleInputEvent(key));
    key.key.keysym.sym = SDLK_a; // letters arrive as text input
    EXPECT_FALSE(shell->handleInputEvent(key));
    view->setIMEKeyboardState(false);
    EXPECT_FALSE(shell->handleInputEvent(text));

    // "ab" loses its last letter to the backspace and gains the newline. Text let through while
    // the keyboard was closed would show up here as extra letters.
    EXPECT_EQ(typed, "a\n");
}

TEST_F(GEViewShellTest, ARelayoutCallsTheRedrawHandedOverUntilTheShellCloses) {
    shell->layoutSubviews(); // nothing handed over yet
    int redraws = 0;
    shell->setRedraw([&redraws] { ++redraws; });
    // Changing the content scale makes the shell lay out again, and that one layout accounts for
    // the single redraw.
    EXPECT_TRUE(view->setContentScaleFactor(1.0f));
    EXPECT_EQ(redraws, 1);
    shell->close();
    shell->layoutSubviews();
    EXPECT_EQ(redraws, 1) << "a closed shell draws nothing";
}

TEST_F(GEViewShellTest, TheLastPresentedFrameIsWrittenAsPNG) {
    testsupport::TempDir dir;
    EXPECT_FALSE(shell->writeLastFrame(dir.path() + "none.png")) << "nothing presented yet";
    // The frame is kept at the moment it is presented, so this has to be set before swapBuffers().
    shell->setKeepLastFrame(true);
    glViewport(0, 0, 1136, 640);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // The scissor box limits glClear, which turns columns 0 to 9 of GL rows 0 to 4 red. GL counts
    // rows from the bottom, so these are rows 635 to 639 of the image.
    glScissor(0, 0, 10, 5); // the bottom-left corner
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    view->swapBuffers();

    const std::string path = dir.path() + "frame.png";
    ASSERT_TRUE(shell->writeLastFrame(path));
    png_image png{};
    // libpng's simplified API refuses an image whose version field is not set before reading
    // begins.
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str()));
    // The format is chosen before the buffer is sized, because PNG_IMAGE_SIZE depends on it: 1136
    // * 640 * 4 = 2908160 bytes.
    png.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr));
    ASSERT_EQ(png.width, 1136u);
    // The row length of 1136 is fixed in the index, hence the width check above. Pixel (0, 639)
    // starts at byte 639 * 1136 * 4 = 2903616.
    auto pixel = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * 1136 + static_cast<size_t>(x)) * 4;
        return std::vector<int>{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    };
    EXPECT_EQ(pixel(0, 639), (std::vector<int>{255, 0, 0, 255})) << "GL's bottom row is the image's last";
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{0, 0, 0, 255}));
    // Column 10 is the first one outside the red box, so this catches a picture that is shifted or
    // stretched sideways.
    EXPECT_EQ(pixel(10, 639), (std::vector<int>{0, 0, 0, 255}));
}

TEST_F(GEViewShellTest, EndingTheViewStopsTheLinkAndClosesTheShell) {
    ge::GEDisplayLink::sharedDisplayLink()->setTarget(nullptr);
    ge::GEDisplayLink::sharedDisplayLink()->setAnimationInterval(1.0 / 60);
    // Ending the view has to reach both the shared display link and the shell that owns the
    // window.
    view->end();
    EXPECT_FALSE(ge::GEDisplayLink::sharedDisplayLink()->isRunning());
    EXPECT_TRUE(shell->isClosed());
    EXPECT_FALSE(view->isOpenGLReady());
    // The same press begins a touch in the tests above; a closed shell turns it away.
    EXPECT_FALSE(shell->handleInputEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 168, 80)));
}

} // namespace
