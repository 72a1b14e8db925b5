/*
 * Runs the game's process on SDL: the command line becomes a plain struct, open brings up video,
 * window and sensor, launch starts the application, and step is repeated until it returns false. A
 * step sleeps until an event or the next frame, passes the events to handleEvent and then lets the
 * display link fire the director. Two flags guard the ends of this path: m_engineStarted tells
 * shutdown that there is an engine to end, and m_launched lets life-cycle events reach the game.
 * open has to come before launch, and since shutdown closes the shell, a further launch needs a
 * new open.
 */
#include "shell/GEHost.h"

#include "base/GELog.h"
#include "nodes/GEDirector.h"
#include "platform/GEAccelerometer.h"
#include "platform/GEApplication.h"
#include "platform/GEDisplayLink.h"
#include "platform/GEEGLView.h"
#include "platform/GEViewShell.h"
#include "platform/SoundEngine.h"
#include "text/GEDirectorText.h"
#include "text/GEIMEDispatcher.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace ge {

namespace {

// Both limits fit in 32 bits, so the casts to int in parseWindowSize lose nothing.
constexpr long kMaxWindowSide = 16384;
constexpr long kMaxFrames = 1000000000L;

// A whole decimal number in 1..max; false for anything else (signs, blanks, trailing text, overflow).
bool parseCount(const char* text, long max, long& out) {
    // strtol would skip blanks and accept a sign, so the first character must be a digit: " 5" and
    // "+5" stop here.
    if (!text || *text < '0' || *text > '9') {
        return false;
    }
    // strtol reports overflow through errno but never clears it; an older error left there would
    // make a good number fail.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 1 || value > max) {
        return false;
    }
    out = value;
    return true;
}

// Splits at the first x: "800x480" gives "800" and "480", while "1x2x3" fails because "2x3" has
// trailing text. The outputs are written only after both sides have passed.
bool parseWindowSize(const char* text, int& width, int& height) {
    const char* x = text ? std::strpbrk(text, "xX") : nullptr;
    if (!x) {
        return false;
    }
    std::string left(text, static_cast<size_t>(x - text));
    long w = 0, h = 0;
    if (!parseCount(left.c_str(), kMaxWindowSide, w) || !parseCount(x + 1, kMaxWindowSide, h)) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// The steady clock never jumps when the system time is changed, so frame waits stay correct. Its
// origin is arbitrary: only differences mean something.
double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Looks at the environment alone and connects to nothing; a variable set to an empty string counts
// as unset. The display named may still fail, which open answers by trying offscreen.
bool displayReachable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// A failure leaves the video subsystem stopped again, so open can call this a second time with
// offscreen set.
bool startVideo(bool offscreen) {
    if (offscreen) {
        // Above $SDL_VIDEODRIVER too: --headless means offscreen whatever the environment says.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        GELog("Cannot start SDL video%s: %s", offscreen ? " (offscreen)" : "", SDL_GetError());
        return false;
    }
    // The GL driver is loaded once and stays, with SDL video, until the process ends: Mesa keeps
    // allocations for as long as it is loaded, and a driver unloaded at exit leaves them unattributable
    // to the sanitizers' leak check (the test fixture keeps its context for the same reason).
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        GELog("Cannot load the OpenGL ES driver: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

// Opens the first accelerometer found. Null stands both for a device without one and for one that
// would not open; the sensor subsystem must be running.
SDL_Sensor* openAccelerometer() {
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
            return SDL_SensorOpen(i);
        }
    }
    return nullptr;
}

} // namespace

const char* hostUsage() {
    return "usage: vexhold [options]\n"
           "  --data DIR         resource root (the game's data folder)\n"
           "  --window WxH       frame size in pixels (default 800x480)\n"
           "  --headless         draw offscreen, without a display\n"
           "  --frames N         quit after N frames\n"
           "  --screenshot FILE  write the last frame as PNG before quitting\n"
           "  --stats            show frames per second, seconds per frame and draw calls\n"
           "  --help             print this and exit\n";
}

// Options are applied as they are read, so after a false return those before the faulty one have
// already changed the struct.
bool parseHostOptions(int argc, const char* const argv[], GEHostOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i] ? argv[i] : "";
        const bool takesValue =
            option == "--data" || option == "--window" || option == "--frames" || option == "--screenshot";
        const char* value = nullptr;
        if (takesValue) {
            // An empty argument counts as a missing value, just like the end of the list.
            if (i + 1 >= argc || !argv[i + 1] || !*argv[i + 1]) {
                error = option + " needs a value";
                return false;
            }
            // Takes the next argument as it stands, even one beginning with dashes, and steps past
            // it so that it is not read as an option itself.
            value = argv[++i];
        }
        if (option == "--data") {
            options.dataDirectory = value;
        } else if (option == "--window") {
            if (!parseWindowSize(value, options.windowWidth, options.windowHeight)) {
                error = std::string("--window wants WIDTHxHEIGHT in pixels (1 to 16384 each), not \"") + value + "\"";
                return false;
            }
        } else if (option == "--frames") {
            if (!parseCount(value, kMaxFrames, options.frames)) {
                error = std::string("--frames wants a whole number of at least 1, not \"") + value + "\"";
                return false;
            }
        } else if (option == "--screenshot") {
            options.screenshotPath = value;
        } else if (option == "--stats") {
            options.displayStats = true;
        } else if (option == "--headless") {
            options.headless = true;
        } else if (option == "--help" || option == "-h") {
            // Parsing goes on, so a bad option after this one still gives an error.
            options.helpRequested = true;
        } else {
            error = "unknown option \"" + option + "\"";
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

GEHost::GEHost() = default;

GEHost::~GEHost() {
    shutdown();
}

void geConfigureAllocatorForRendering() {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // Each growth of the heap asks for 64 MiB beyond the need, so that following allocations
    // seldom have to go back to the kernel.
    mallopt(M_TOP_PAD, 64 << 20);
}

// The callbacks capture nothing and look the shared objects up at each call, so they hold no
// pointer that could outlive its object.
void geConnectShellToEngine(GEViewShell& shell) {
    shell.setRedraw([] {
        GEEGLView* view = GEEGLView::existingOpenGLView();
        if (view && GEDirector::sharedDirector()->getOpenGLView() == view) {
            GEDirector::sharedDirector()->drawScene();
        }
    });
    GEKeyboardSink sink;
    sink.insertText = [](const char* text, int length) {
        GEIMEDispatcher::sharedDispatcher()->dispatchInsertText(text, length);
    };
    sink.deleteBackward = [] { GEIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward(); };
    shell.setKeyboardSink(std::move(sink));
    GEDisplayLink::sharedDisplayLink()->setTarget([] { GEDirector::sharedDirector()->mainLoop(); });
}

bool GEHost::open(const GEHostOptions& options) {
    geConfigureAllocatorForRendering();
    m_options = options;
    const char* forcedDriver = std::getenv("SDL_VIDEODRIVER");
    // A driver named in SDL_VIDEODRIVER is tried even when no display variable is set; only the
    // headless option outranks it.
    bool offscreen = options.headless || (!displayReachable() && !(forcedDriver && *forcedDriver));
    if (!startVideo(offscreen)) {
        // An offscreen start that failed is not repeated; a failed start on a display gets one
        // offscreen attempt.
        if (offscreen || !startVideo(true)) {
            return false;
        }
        offscreen = true;
    }
    m_shell = GEViewShell::open(options.windowWidth, options.windowHeight, "Vexhold");
    if (!m_shell && !offscreen) {
        // A display that offers no OpenGL ES: draw offscreen rather than not at all.
        GELog("Falling back to offscreen drawing");
        // SDL picks its driver when the video subsystem starts, so the running one must be stopped
        // before the offscreen one can take its place.
        SDL_GL_UnloadLibrary();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (startVideo(true)) {
            m_shell = GEViewShell::open(options.windowWidth, options.windowHeight, "Vexhold");
        }
    }
    if (!m_shell) {
        return false;
    }
    GELog("Window %dx%d pixels on SDL's %s video driver", m_shell->getPixelWidth(), m_shell->getPixelHeight(),
          SDL_GetCurrentVideoDriver());
    geConnectShellToEngine(*m_shell);
    // The director's statistics labels (the --stats option) and its purge of the text caches.
    geConnectTextToDirector();
    if (!options.screenshotPath.empty()) {
        m_shell->setKeepLastFrame(true);
    }
    // A missing sensor is no reason to fail. The flag records the success, so that shutdown quits
    // only what was started here.
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
        m_sensorStarted = true;
        m_accelerometer = openAccelerometer();
    }
    return true;
}

bool GEHost::launch(GEApplication* application) {
    if (!m_shell) {
        GELog("The host has no window to run in");
        return false;
    }
    if (!application) {
        GELog("The host has no application to run");
        return false;
    }
    m_application = application;
    // The window is up: clear the badge, then launch the game.
    if (m_clearBadge) {
        m_clearBadge();
    }
    // Whatever the launch built is torn down by shutdown, also when the launch fails.
    m_engineStarted = true;
    // A nonzero result means failure. shutdown then closes the window too, so run can return at
    // once.
    if (application->run() != 0) {
        shutdown();
        return false;
    }
    // The game switches the statistics off while it launches; the option overrides that afterwards.
    if (m_options.displayStats) {
        GEDirector::sharedDirector()->setDisplayStats(true);
    }
    m_launched = true;
    return true;
}

bool GEHost::step() {
    if (!m_launched || m_quit || !m_shell || m_shell->isClosed()) {
        return false;
    }
    GEDisplayLink* link = GEDisplayLink::sharedDisplayLink();
    // Negative means that the link is stopped. Otherwise the seconds are cut to whole
    // milliseconds: 0.0167 becomes 16, so a step may wake just early, fire nothing and return
    // true, and the next one waits out the rest.
    const double wait = link->secondsUntilNextFrame(nowSeconds());
    // A stopped link (the game ended its view) still lets the loop see events and the close.
    const int timeout = wait < 0.0 ? 100 : static_cast<int>(wait * 1000.0);
    SDL_Event event;
    // Only the first event is waited for; the rest of the queue is emptied without waiting, so the
    // frame below sees all input that has arrived. A quit ends the draining early.
    if (SDL_WaitEventTimeout(&event, timeout)) {
        do {
            handleEvent(event);
        } while (!m_quit && SDL_PollEvent(&event));
    }
    if (m_quit || m_shell->isClosed()) {
        return false;
    }
    // Only frames that really fired are counted. With a limit of 3, the third one ends the loop; a
    // limit of 0 never does.
    if (link->fireIfDue(nowSeconds())) {
        ++m_framesRun;
        if (m_options.frames > 0 && m_framesRun >= m_options.frames) {
            return false;
        }
    }
    // The frame itself may have closed the shell.
    return !m_shell->isClosed();
}

int GEHost::run(GEApplication* application) {
    if (!launch(application)) {
        return 1;
    }
    while (step()) {
    }
    int exitCode = 0;
    // The picture comes from the shell, so it must be written before shutdown destroys it. A
    // failed write changes the exit code but not the teardown.
    if (!m_options.screenshotPath.empty() && !m_shell->writeLastFrame(m_options.screenshotPath)) {
        exitCode = 1;
    }
    shutdown();
    return exitCode;
}

// Runs after the loop, after a failed launch and from the destructor, so each part clears its flag
// or pointer and a second call finds nothing left to release. The engine is ended first, while the
// window is still open.
void GEHost::shutdown() {
    m_launched = false;
    if (m_engineStarted) {
        m_engineStarted = false;
        // Purged at once: the running scene leaves, the caches go, the view ends.
        GEDirector* director = GEDirector::sharedDirector();
        director->end();
        // No display link tick follows any more, so the pass after end is made by hand.
        director->mainLoop();
    }
    GEDisplayLink::sharedDisplayLink()->destroy();
    GEEGLViewProtocol::resetTouches();
    audio::SoundEngine::end();
    // The sensor has to be closed before its subsystem is quit below.
    if (m_accelerometer) {
        SDL_SensorClose(m_accelerometer);
        m_accelerometer = nullptr;
    }
    if (m_sensorStarted) {
        m_sensorStarted = false;
        SDL_QuitSubSystem(SDL_INIT_SENSOR);
    }
    // The window goes; SDL video and the GL driver stay until the process ends (see startVideo).
    m_shell.reset();
}

// Events --------------------------------------------------------------------------------------

void GEHost::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        m_quit = true;
        break;
    case SDL_WINDOWEVENT:
        handleWindowEvent(event.window);
        break;
    case SDL_APP_DIDENTERBACKGROUND:
        didEnterBackground();
        break;
    case SDL_APP_WILLENTERFOREGROUND:
        willEnterForeground();
        break;
    case SDL_APP_LOWMEMORY:
        didReceiveMemoryWarning();
        break;
    case SDL_DROPTEXT:
        // SDL hands over the dropped string, which the receiver must free, whether or not the URL
        // was opened.
        openURL(event.drop.file);
        SDL_free(event.drop.file);
        break;
    case SDL_DROPFILE:
        // Dropped files are ignored, but their path still has to be freed.
        SDL_free(event.drop.file);
        break;
    case SDL_SENSORUPDATE:
        // Events carry the sensor's instance ID, not the index used to open it.
        if (m_accelerometer && event.sensor.which == SDL_SensorGetInstanceID(m_accelerometer)) {
            GEAcceleration reading;
            // SDL reports metres per second squared; dividing by standard gravity gives multiples
            // of g, so 9.80665 becomes 1. The timestamp goes from milliseconds to seconds: 1500
            // becomes 1.5.
            reading.x = event.sensor.data[0] / SDL_STANDARD_GRAVITY;
            reading.y = event.sensor.data[1] / SDL_STANDARD_GRAVITY;
            reading.z = event.sensor.data[2] / SDL_STANDARD_GRAVITY;
            reading.timestamp = event.sensor.timestamp / 1000.0;
            GEAccelerometer::deliverReading(reading);
        }
        break;
    default:
        if (m_shell) {
            m_shell->handleInputEvent(event);
        }
        break;
    }
}

void GEHost::handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        willResignActive();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        didBecomeActive();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        didEnterBackground();
        break;
    case SDL_WINDOWEVENT_RESTORED:
    // A minimised window can come back maximised. Maximising a visible one does nothing, because
    // willEnterForeground ignores calls outside the background.
    case SDL_WINDOWEVENT_MAXIMIZED:
        willEnterForeground();
        break;
    default:
        break;
    }
}

void GEHost::willResignActive() {
    if (!m_launched) {
        return;
    }
    // A finger or button held while the window loses the focus never sees its release here.
    if (m_shell) {
        m_shell->cancelTouches();
    }
    GEDirector::sharedDirector()->pause();
}

void GEHost::didBecomeActive() {
    if (!m_launched) {
        return;
    }
    if (m_clearBadge) {
        m_clearBadge();
    }
    GEDirector::sharedDirector()->resume();
}

void GEHost::didEnterBackground() {
    // Minimising and SDL's own background event can both arrive for one change; the flag lets the
    // application hear of it once and pairs it with one return. m_launched also guarantees that
    // m_application is set.
    if (!m_launched || m_inBackground) {
        return;
    }
    m_inBackground = true;
    m_application->applicationDidEnterBackground();
}

void GEHost::willEnterForeground() {
    if (!m_launched || !m_inBackground) {
        return;
    }
    m_inBackground = false;
    m_application->applicationWillEnterForeground();
}

void GEHost::didReceiveMemoryWarning() {
    if (m_launched) {
        GEDirector::sharedDirector()->purgeCachedData();
    }
}

bool GEHost::openURL(const char* url) {
    // False for a null URL, without a handler, or when the handler itself declines.
    return url && m_openURL && m_openURL(url);
}

} // namespace ge
