#pragma once
// GEHost: the Linux process around the game, in place of the phone's application delegate and display
// link. It reads its own command-line options (the game sees none), starts SDL, opens the view shell,
// launches the application, and runs the event loop: life-cycle events become the application's
// pause, resume, background and foreground; touches and text go to the shell; the display link fires
// the director's main loop. The host owns the shell; SDL video, once started, stays until the process
// ends. main() owns the host.

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

namespace ge {

class GEApplication;
class GEViewShell;

// The host's own options.
struct GEHostOptions {
    std::string dataDirectory; // --data DIR: the resource root
    int windowWidth = 800;     // --window WxH: the frame in pixels
    int windowHeight = 480;
    bool headless = false;      // --headless: SDL's offscreen driver
    long frames = 0;            // --frames N: quit after N frames (0: run until quit)
    std::string screenshotPath; // --screenshot FILE: the last frame as PNG
    bool displayStats = false;  // --stats: the director's statistics, switched on after the launch
    bool helpRequested = false; // --help
};

// Reads argv[1..argc-1] into `options` (fields not named keep their values). False, with `error` set,
// for an unknown option, a missing value or a value out of range.
bool parseHostOptions(int argc, const char* const argv[], GEHostOptions& options, std::string& error);
// The options, one per line, for --help and errors.
const char* hostUsage();

// Keeps the large buffers that the software renderer allocates for every draw on the heap, instead of
// fresh mappings whose pages fault in again each frame (glibc's mmap threshold), and keeps the heap
// from being trimmed after each frame. A start-up setting of the process: GEHost::open applies it
// before the first window; programs that draw without the host (benchmarks) call it themselves.
void geConfigureAllocatorForRendering();

// Hands the platform's pieces the engine's targets: the shell's relayout redraws the director's frame
// (while the shared view is the director's), its typing goes to the input method's dispatcher, and the
// display link fires the director's main loop. GEHost::open does this for its window; a program that
// opens a shell of its own and wants those paths calls it.
void geConnectShellToEngine(GEViewShell& shell);

class GEHost {
public:
    GEHost();
    ~GEHost();
    GEHost(const GEHost&) = delete;
    GEHost& operator=(const GEHost&) = delete;

    // The game's services the host calls: clearing the icon badge (at launch and on becoming active)
    // and opening a URL handed to the application (text dropped on the window).
    void setBadgeClearer(std::function<void()> clearBadge) { m_clearBadge = std::move(clearBadge); }
    void setURLHandler(std::function<bool(const char*)> openURL) { m_openURL = std::move(openURL); }

    // Starts SDL video (the offscreen driver when headless or when no display is reachable), opens the
    // window and connects the text layer to the director. False, with the reason logged, when no
    // window can be opened.
    bool open(const GEHostOptions& options);

    // Launches `application` and runs the loop until the window closes, SDL asks to quit, the frame
    // count is reached or the view ends. Then writes the screenshot and tears the engine down. Returns
    // the process's exit code: 0, or 1 when the launch failed or the screenshot could not be written.
    int run(GEApplication* application);

    // The parts of run(). launch: clears the badge and runs the application's launch; a failed launch
    // is torn down at once and gives false. step: waits for the next event or frame, handles the
    // events, fires the display link when a frame is due; false once the loop is over.
    bool launch(GEApplication* application);
    bool step();
    long getFramesRun() const { return m_framesRun; }

    // One SDL event: life cycle and quit here, touches and text to the shell.
    void handleEvent(const SDL_Event& event);
    bool isQuitRequested() const { return m_quit; }
    bool isInBackground() const { return m_inBackground; }
    GEViewShell* getShell() const { return m_shell.get(); }

    // The application delegate's handlers.
    void willResignActive();
    void didBecomeActive();
    void didEnterBackground();
    void willEnterForeground();
    void didReceiveMemoryWarning();
    bool openURL(const char* url);

private:
    void handleWindowEvent(const SDL_WindowEvent& event);
    // Purges the director and the engine's process-wide objects, then closes the window and SDL.
    void shutdown();

    GEHostOptions m_options;
    GEApplication* m_application = nullptr;
    std::unique_ptr<GEViewShell> m_shell;
    SDL_Sensor* m_accelerometer = nullptr; // the device's accelerometer, when it has one
    std::function<void()> m_clearBadge;
    std::function<bool(const char*)> m_openURL;
    bool m_sensorStarted = false;
    bool m_engineStarted = false; // the application's launch ran (it may have failed)
    bool m_launched = false;      // the launch succeeded: life-cycle events reach the game
    bool m_quit = false;
    bool m_inBackground = false;
    long m_framesRun = 0;
};

} // namespace ge
