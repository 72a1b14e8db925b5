#pragma once
// GEViewShell: the window and its OpenGL ES 2 drawing surface, in place of the phone's OpenGL view. It
// reports its size in drawable pixels, presents frames, turns SDL's finger and mouse events into the
// shared view's touches and keyboard events into the text of its keyboard sink, and can keep a copy of
// each frame it presents (for the host's screenshot). What a relayout redraws and where typing goes are
// handed over by the host (the director's frame, the input method). The shell owns its SDL window and
// GL context; the host owns the shell (open() hands it over) and destroys it after the director is gone.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ge {

// Where the shell's typing goes while the keyboard is open: typed text (Enter as "\n") and Backspace.
// An empty function drops what it would get.
struct GEKeyboardSink {
    std::function<void(const char* text, int length)> insertText;
    std::function<void()> deleteBackward;
};

class GEViewShell {
public:
    // Keyboard types of the text fields.
    enum KeyboardType { kKeyboardDefault = 0, kKeyboardNumberPad = 4 };

    // Opens a window of width x height pixels with an OpenGL ES 2 context (RGBA8, no depth buffer, no
    // multisampling) and makes it current. SDL video must be initialised. Null, with the reason logged,
    // when the window or the context cannot be made.
    static std::unique_ptr<GEViewShell> open(int width, int height, const char* title);
    // Asks SDL for the context every window of the engine uses: GL ES 2.0, RGBA8 colour, double-buffered,
    // no depth or stencil buffer (nothing the engine draws tests depth, and a software renderer would
    // clear one every frame for nothing), no multisampling. Call before creating the window.
    static void requestGLContextAttributes();
    ~GEViewShell();
    GEViewShell(const GEViewShell&) = delete;
    GEViewShell& operator=(const GEViewShell&) = delete;

    // The shell the shared view draws into: the one opened last and not yet destroyed, or null.
    static GEViewShell* current();

    SDL_Window* getWindow() const { return m_window; }
    // The drawing surface in pixels (a high-density window has more pixels than window units).
    int getPixelWidth() const;
    int getPixelHeight() const;

    // Shows the frame drawn since the last present, keeping a copy first when asked to.
    void present();
    void setKeepLastFrame(bool keep) { m_keepLastFrame = keep; }
    // Writes the last kept frame as an 8-bit RGBA PNG; false (logged) when there is none or the file
    // cannot be written.
    bool writeLastFrame(const std::string& path) const;

    // Open: typed text, Backspace and Enter go to the keyboard sink; closed: keys are ignored.
    void setKeyboardSink(GEKeyboardSink sink) { m_keyboardSink = std::move(sink); }
    void setKeyboardOpen(bool open);
    bool isKeyboardOpen() const { return m_keyboardOpen; }
    void setKeyboardType(int type) { m_keyboardType = type; }
    int getKeyboardType() const { return m_keyboardType; }

    // Lays the view out again: calls the redraw handed over (nothing until one is), unless closed.
    void setRedraw(std::function<void()> redraw) { m_redraw = std::move(redraw); }
    void layoutSubviews();

    // Takes the view off the screen (the window is hidden); the host's loop ends when it sees this.
    void close();
    bool isClosed() const { return m_closed; }

    // Touches and text: fingers (not those SDL makes from the mouse), the left mouse button (not the
    // clicks SDL makes from fingers), text input and Backspace/Enter. True when the event was one of
    // these. Positions are scaled to drawable pixels before they reach the shared view.
    bool handleInputEvent(const SDL_Event& event);
    // Ends every touch in progress as cancelled (the window lost the focus).
    void cancelTouches();

private:
    GEViewShell(SDL_Window* window, SDL_GLContext context);

    // Hands one touch phase at a position in drawable pixels to the shared view.
    enum class Phase { Begin, Move, End };
    void reportTouch(Phase phase, intptr_t id, float pixelX, float pixelY);
    bool handleFinger(const SDL_TouchFingerEvent& finger, Uint32 type);
    bool handleMouse(const SDL_Event& event);
    bool handleKeyboard(const SDL_Event& event);
    void insertText(const char* text, int length);
    // Pixels per window unit on each axis.
    float pixelScaleX() const;
    float pixelScaleY() const;

    SDL_Window* m_window;
    SDL_GLContext m_context;
    std::function<void()> m_redraw;
    GEKeyboardSink m_keyboardSink;
    bool m_closed = false;
    bool m_keyboardOpen = false;
    int m_keyboardType = kKeyboardDefault;
    bool m_keepLastFrame = false;
    std::vector<unsigned char> m_lastFrame; // rows bottom-up, as GL reads them
    int m_lastFrameWidth = 0;
    int m_lastFrameHeight = 0;
    bool m_mouseDown = false;
    // Host touch ids handed to the view: the mouse is 0, each finger gets the next number.
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, intptr_t> m_fingerIds;
    intptr_t m_nextFingerId = 1;
    // Touches in progress with their last pixel position, for cancelling them.
    std::map<intptr_t, std::pair<float, float>> m_activeTouches;
};

} // namespace ge
