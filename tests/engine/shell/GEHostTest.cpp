// The host: its options, and a launched application's life cycle and input through SDL events.
#include "shell/GEHost.h"

#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "platform/GEApplication.h"
#include "platform/GEDisplayLink.h"
#include "platform/GEEGLView.h"
#include "platform/GETouch.h"
#include "platform/GETouchDelegate.h"
#include "platform/GETouchDispatcher.h"
#include "platform/GEViewShell.h"
#include "text/GEIMEDelegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ge::GEHost;
using ge::GEHostOptions;

// Runs the parser over a table of command lines. An accepted line must give exactly the listed
// options, and a refused one must explain itself in the error text.
TEST(GEHostOptions, TheHostsOwnOptionsAreReadAndBadOnesRefused) {
    // The default values let a refused row stop after its arguments and false; the remaining
    // fields are not compared in that case. stats comes last so that most rows can leave it out.
    struct Case {
        std::vector<const char*> args;
        bool ok = false;
        int width = 0, height = 0;
        long frames = 0;
        bool headless = false;
        std::string data = "", screenshot = "";
        bool stats = false;
    };
    // Edge cases in the rows: the size separator may be x or X, but text after the height is
    // refused; --stats takes no value, so a following "on" is a stray argument; the 20-digit frame
    // count does not fit a 64-bit long; an empty data directory is refused like a missing one.
    const Case cases[] = {
        {{}, true, 800, 480, 0, false, "default", ""},
        {{"--window", "1136x640", "--frames", "120"}, true, 1136, 640, 120, false, "default", ""},
        {{"--headless", "--data", "/srv/d", "--screenshot", "out.png"}, true, 800, 480, 0, true, "/srv/d", "out.png"},
        {{"--window", "1024X768"}, true, 1024, 768, 0, false, "default", ""},
        {{"--stats", "--frames", "3"}, true, 800, 480, 3, false, "default", "", true},
        {{"--stats", "on"}, false},
        {{"--window", "800"}, false},
        {{"--window", "0x480"}, false},
        {{"--window", "800x-480"}, false},
        {{"--window", "800x480px"}, false},
        {{"--window", "99999x480"}, false},
        {{"--frames", "0"}, false},
        {{"--frames", "-5"}, false},
        {{"--frames", "12abc"}, false},
        {{"--frames", "99999999999999999999"}, false},
        {{"--data"}, false},
        {{"--data", ""}, false},
        {{"--fullscreen"}, false},
        {{"game-argument"}, false},
    };
    for (const Case& c : cases) {
        // The first entry stands for the program name, so the parser has to start at the second.
        std::vector<const char*> argv = {"vexhold"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string trace;
        for (const char* a : argv) {
            trace += std::string(a) + " ";
        }
        SCOPED_TRACE(trace);
        GEHostOptions options;
        // Set beforehand to show that parsing leaves the directory alone unless --data is given.
        options.dataDirectory = "default";
        std::string error;
        ASSERT_EQ(ge::parseHostOptions(static_cast<int>(argv.size()), argv.data(), options, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(options.windowWidth, c.width);
        EXPECT_EQ(options.windowHeight, c.height);
        EXPECT_EQ(options.frames, c.frames);
        EXPECT_EQ(options.headless, c.headless);
        EXPECT_EQ(options.dataDirectory, c.data);
        EXPECT_EQ(options.screenshotPath, c.screenshot);
        EXPECT_EQ(options.displayStats, c.stats);
    }
    EXPECT_NE(std::string(ge::hostUsage()).find("--stats"), std::string::npos) << "--help names every option";
}

// The least application: the engine set up as the game's launch does it, with an empty scene.
class ProbeApplication : public ge::GEApplication {
public:
    // Set to false before launch() to make the launch fail. The view and the director are set up
    // by then, so the host has something to tear down.
    bool launches = true;
    int backgrounds = 0;
    int foregrounds = 0;

    bool applicationDidFinishLaunching() override {
        ge::GEDirector* director = ge::GEDirector::sharedDirector();
        director->setOpenGLView(ge::GEEGLView::sharedOpenGLView());
        ge::GEEGLView::sharedOpenGLView()->setDesignResolutionSize(800, 480, ge::kResolutionShowAll);
        director->setDisplayStats(false); // as the game's launch does
        // One frame at 60 Hz, which the focus test sees as a display link interval of 1.
        director->setAnimationInterval(1.0 / 60);
        if (!launches) {
            return false;
        }
        director->runWithScene(ge::GEScene::create());
        return true;
    }
    void applicationDidEnterBackground() override { ++backgrounds; }
    void applicationWillEnterForeground() override { ++foregrounds; }
};

// Records the targeted touches it gets, with their engine location.
class TouchProbe : public ge::GEObject, public ge::GETouchDelegate {
public:
    std::vector<std::string> calls;

    bool geTouchBegan(ge::GETouch* touch, ge::GEEvent*) override {
        record("began", touch);
        return true;
    }
    void geTouchMoved(ge::GETouch* touch, ge::GEEvent*) override { record("moved", touch); }
    void geTouchEnded(ge::GETouch* touch, ge::GEEvent*) override { record("ended", touch); }
    void geTouchCancelled(ge::GETouch* touch, ge::GEEvent*) override { record("cancelled", touch); }

private:
    // Rounds instead of truncating, because the scaled coordinates are floats: 99.9999 has to be
    // recorded as 100, not 99.
    void record(const char* phase, ge::GETouch* touch) {
        ge::GEPoint p = touch->getLocation();
        calls.push_back(std::string(phase) + " " + std::to_string(static_cast<int>(std::lround(p.x))) + "," +
                        std::to_string(static_cast<int>(std::lround(p.y))));
    }
};

// Opens a headless 1136 x 640 host but does not launch, so each test can first adjust the
// application. The window deliberately differs in shape from the 800 x 480 design size, which
// makes the coordinate conversion visible.
class GEHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        GEHostOptions options;
        options.headless = true;
        options.windowWidth = 1136;
        options.windowHeight = 640;
        // Both callbacks are installed before open(), so the badge clearing that comes with the
        // launch is already counted.
        host.setBadgeClearer([this] { ++badgeClears; });
        host.setURLHandler([this](const char* url) {
            urls.push_back(url);
            return true;
        });
        ASSERT_TRUE(host.open(options));
    }

    // Builds a window event with just its type and kind set; the other fields, the window ID among
    // them, stay zero.
    static SDL_Event windowEvent(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        return e;
    }

    GEHost host;
    ProbeApplication application;
    int badgeClears = 0;
    std::vector<std::string> urls;
};

// Follows the interval from the director to the display link, which counts in 60ths of a second:
// 1/60 s gives 1, and the paused 0.25 s gives 0.25 * 60 = 15. step() keeps returning true while
// paused, so losing the focus does not end the loop.
TEST_F(GEHostTest, FocusLossPausesAtAQuarterSecondAndFocusReturnResumes) {
    ASSERT_TRUE(host.launch(&application));
    EXPECT_EQ(badgeClears, 1) << "the badge is cleared at launch";
    ge::GEDirector* director = ge::GEDirector::sharedDirector();
    ge::GEDisplayLink* link = ge::GEDisplayLink::sharedDisplayLink();
    ASSERT_TRUE(host.step());
    EXPECT_EQ(link->getFrameInterval(), 1);

    host.handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_TRUE(director->isPaused());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 0.25);
    EXPECT_EQ(link->getFrameInterval(), 15) << "the director hands the paused interval to the display link";
    ASSERT_TRUE(host.step());

    host.handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_FALSE(director->isPaused());
    EXPECT_EQ(badgeClears, 2) << "the badge is cleared again on becoming active";
    EXPECT_EQ(link->getFrameInterval(), 1);
    ASSERT_TRUE(host.step());
}

// Five events must give one call each way: the early restore, the second minimise and the maximise
// after the restore change nothing, because the host remembers whether it is in the background.
TEST_F(GEHostTest, MinimiseAndRestoreAreBackgroundAndForegroundOnce) {
    ASSERT_TRUE(host.launch(&application));
    host.handleEvent(windowEvent(SDL_WINDOWEVENT_RESTORED)); // not in the background: nothing
    host.handleEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    host.handleEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_TRUE(host.isInBackground());
    host.handleEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));
    host.handleEvent(windowEvent(SDL_WINDOWEVENT_MAXIMIZED));
    EXPECT_EQ(application.backgrounds, 1);
    EXPECT_EQ(application.foregrounds, 1);
    EXPECT_FALSE(host.isInBackground());
}

TEST_F(GEHostTest, QuitEndsTheLoopAndTheFrameCountIsKept) {
    ASSERT_TRUE(host.launch(&application));
    while (host.getFramesRun() < 3) {
        ASSERT_TRUE(host.step());
    }
    // At least 3 rather than exactly 3, since the director can also draw outside step(), as it
    // does on a relayout.
    EXPECT_GE(ge::GEDirector::sharedDirector()->getTotalFrames(), 3u);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Queued in SDL instead of passed to handleEvent, so step() has to fetch the event itself and
    // report the end.
    SDL_PushEvent(&quit);
    EXPECT_FALSE(host.step());
    EXPECT_TRUE(host.isQuitRequested());
}

// After the application returns false, the display link must be stopped and step() must refuse to
// run. The captured output is discarded.
TEST_F(GEHostTest, AFailedLaunchIsTornDownAndRunsNoFrame) {
    application.launches = false;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(host.launch(&application));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ge::GEDisplayLink::sharedDisplayLink()->isRunning());
    EXPECT_FALSE(host.step());
}

TEST_F(GEHostTest, TheMouseReachesATargetedDelegateInEngineCoordinates) {
    ASSERT_TRUE(host.launch(&application));
    auto* probe = new TouchProbe();
    ge::GEDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(probe, 0, true);

    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    // The 800 x 480 design is scaled by min(1136/800, 640/480) = 4/3 and centred, which leaves a
    // bar of about 34.67 pixels on the left. So x is (168 - 34.67) / (4/3) = 100 and y is 80 /
    // (4/3) = 60 from the top, which the engine counts from the bottom as 480 - 60 = 420.
    down.button.x = 168; // design (100, 60) from the top left
    down.button.y = 80;
    host.handleEvent(down);
    // Losing the focus with the button held cancels the touch.
    host.handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));

    // The whole list is compared, so an extra "ended" or a second "cancelled" would fail too.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"began 100,420", "cancelled 100,420"}));
    // Taken off the dispatcher before the test gives up its own reference.
    ge::GEDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(probe);
    probe->release();
}

// A text field standing in for the game's: keeps what the input method hands it.
class TextProbe : public ge::GEIMEDelegate {
public:
    std::string text;

protected:
    bool canAttachWithIME() override { return true; }
    // Appends exactly length bytes and does not look for a terminating zero.
    void insertText(const char* t, int length) override { text.append(t, static_cast<size_t>(length)); }
    // Removes one byte, which is one character for the ASCII digits used here. The check is needed
    // because pop_back on an empty string is undefined.
    void deleteBackward() override {
        if (!text.empty()) {
            text.pop_back();
        }
    }
};

// Typing "42" and then a backspace must leave "4" in the attached field. The second half changes
// the content scale and expects a frame at once, without a call to step().
TEST_F(GEHostTest, TheWindowsTypingAndRelayoutReachTheInputMethodAndTheDirector) {
    ASSERT_TRUE(host.launch(&application));
    TextProbe field;
    ASSERT_TRUE(field.attachWithIME());
    ge::GEEGLView::sharedOpenGLView()->setIMEKeyboardState(true);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "42", sizeof(text.text.text));
    host.handleEvent(text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    host.handleEvent(key);
    EXPECT_EQ(field.text, "4");
    // The field lives on the stack, so it is detached while it still exists.
    field.detachWithIME();

    ge::GEDirector* director = ge::GEDirector::sharedDirector();
    const unsigned frames = director->getTotalFrames();
    ge::GEEGLView::sharedOpenGLView()->setContentScaleFactor(1.0f);
    EXPECT_EQ(director->getTotalFrames(), frames + 1) << "a relayout draws the director's frame";
}

// ProbeApplication switches the statistics off during its launch, so the host has to apply --stats
// after the launch for the option to count. Each pass opens a host of its own, because the option
// is fixed when the host opens.
TEST(GEHostStats, TheStatsOptionTurnsTheStatisticsOnOverTheLaunch) {
    for (bool stats : {false, true}) {
        SCOPED_TRACE(stats ? "--stats" : "without --stats");
        // The labels come from the text layer, which the host connects when it opens.
        ge::GEDirector::setTextHooks(ge::GEDirectorTextHooks());
        GEHostOptions options;
        options.headless = true;
        options.displayStats = stats;
        GEHost host;
        ASSERT_TRUE(host.open(options));
        ProbeApplication application;
        ASSERT_TRUE(host.launch(&application));
        ge::GEDirector* director = ge::GEDirector::sharedDirector();
        EXPECT_EQ(director->isDisplayStats(), stats);
        // Expected in both passes: the label exists even when the statistics are not shown.
        EXPECT_NE(director->getDrawsLabel(), nullptr) << "the window's view can draw them";
    }
}

TEST_F(GEHostTest, TextDroppedOnTheWindowIsOfferedAsAURL) {
    ASSERT_TRUE(host.launch(&application));
    SDL_Event drop{};
    drop.type = SDL_DROPTEXT;
    // SDL gives the receiver of a drop event ownership of this text, to be freed with SDL_free, so
    // it must come from SDL's allocator and not be a literal.
    drop.drop.file = SDL_strdup("vexhold://share?token=1");
    host.handleEvent(drop); // the host frees the text
    EXPECT_EQ(urls, (std::vector<std::string>{"vexhold://share?token=1"}));
}

} // namespace
