/*
 * Wraps one SDL window and its GL context and links them to the shared view and the keyboard sink.
 * Events enter through handleInputEvent, which sorts them into finger, mouse and keyboard
 * handling; the first two give each pointer a touch id and end in reportTouch, which updates the
 * table of active touches before calling the view. cancelTouches empties that same table when
 * touches must be dropped. Frames leave through present, which can copy the pixels for
 * writeLastFrame. Once close has run, present, relayout and input events do nothing, while the
 * window and context live on until the destructor.
 */
#include "platform/GEViewShell.h"

#include "base/GELog.h"
#include "platform/GEEGLView.h"
#include "platform/GEPNGWriter.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <vector>

namespace ge {

namespace {

// Set by the constructor and cleared by the destructor. Not an owner: the shell belongs to whoever
// holds the pointer from open.
GEViewShell* s_current = nullptr;

// The host touch id of the mouse; fingers are numbered from 1.
constexpr intptr_t kMouseTouchId = 0;

} // namespace

void GEViewShell::requestGLContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // Must be set explicitly: SDL asks for a 16-bit depth buffer unless told otherwise.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
}

std::unique_ptr<GEViewShell> GEViewShell::open(int width, int height, const char* title) {
    requestGLContextAttributes();

    SDL_Window* window = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        GELog("Cannot open a %dx%d window: %s", width, height, SDL_GetError());
        return nullptr;
    }
    // SDL also makes the new context current on this thread, so GL calls can follow at once.
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        GELog("Cannot create an OpenGL ES 2 context: %s", SDL_GetError());
        // No shell owns the window yet, so it must be destroyed here or it would leak.
        SDL_DestroyWindow(window);
        return nullptr;
    }
    // The display link paces the frames; waiting for the display as well would halve slow intervals.
    SDL_GL_SetSwapInterval(0);
    // SDL starts with text input on; the keyboard is closed until a text field opens it.
    SDL_StopTextInput();
    // The constructor is private, which rules out std::make_unique. From here the shell's
    // destructor releases both handles.
    return std::unique_ptr<GEViewShell>(new GEViewShell(window, context));
}

GEViewShell::GEViewShell(SDL_Window* window, SDL_GLContext context) : m_window(window), m_context(context) {
    s_current = this;
}

GEViewShell::~GEViewShell() {
    // A newer shell may have taken over s_current; destroying an older one must not clear it.
    if (s_current == this) {
        s_current = nullptr;
    }
    if (m_keyboardOpen) {
        SDL_StopTextInput();
    }
    // Teardown runs in reverse order of creation: the context is released from the thread, then
    // deleted, and the window it draws into goes last.
    SDL_GL_MakeCurrent(m_window, nullptr);
    SDL_GL_DeleteContext(m_context);
    SDL_DestroyWindow(m_window);
}

GEViewShell* GEViewShell::current() {
    return s_current;
}

// Asked of SDL at each call and not cached, so a resize or a move to a display of another density
// shows up at once.
int GEViewShell::getPixelWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return w;
}

int GEViewShell::getPixelHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return h;
}

float GEViewShell::pixelScaleX() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    // Example: a window 800 units wide with a 1600-pixel drawable gives 2.0, so a click at x = 100
    // is reported at pixel 200. A zero-sized window gives 1.0 and avoids the division by zero.
    return w > 0 ? static_cast<float>(getPixelWidth()) / static_cast<float>(w) : 1.0f;
}

float GEViewShell::pixelScaleY() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    return h > 0 ? static_cast<float>(getPixelHeight()) / static_cast<float>(h) : 1.0f;
}

// Frames --------------------------------------------------------------------------------------

void GEViewShell::present() {
    if (m_closed) {
        return;
    }
    // The copy must come before the swap, because the back buffer's contents are undefined after
    // it. Reading back makes the CPU wait for the GPU, so it is done only on request.
    if (m_keepLastFrame) {
        const int width = getPixelWidth();
        const int height = getPixelHeight();
        // Four bytes per pixel: 640x480 takes 1,228,800 bytes. Each row's length is a multiple of
        // 4, so the pack alignment of 4 adds no padding and GL fills exactly this size.
        m_lastFrame.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, m_lastFrame.data());
        m_lastFrameWidth = width;
        m_lastFrameHeight = height;
    }
    SDL_GL_SwapWindow(m_window);
}

bool GEViewShell::writeLastFrame(const std::string& path) const {
    if (m_lastFrame.empty()) {
        GELog("No frame was drawn: %s not written", path.c_str());
        return false;
    }
    // The picture is written as the screen shows it: opaque, whatever alpha the blending left in the
    // buffer (a fading layer leaves it below 255). GL keeps the bottom row first.
    std::vector<unsigned char> opaque(m_lastFrame);
    // Alpha is the fourth byte of each pixel: indices 3, 7, 11 and so on. The change is made in
    // the copy, so the kept frame stays as GL delivered it.
    for (size_t alpha = 3; alpha < opaque.size(); alpha += 4) {
        opaque[alpha] = 255;
    }
    return geWritePNG(path, m_lastFrameWidth, m_lastFrameHeight, opaque.data(), true);
}

void GEViewShell::layoutSubviews() {
    if (!m_closed && m_redraw) {
        m_redraw();
    }
}

void GEViewShell::close() {
    // The window is only hidden, so the context remains valid for GL objects that are released
    // later. A second call does nothing.
    if (!m_closed) {
        m_closed = true;
        SDL_HideWindow(m_window);
    }
}

void GEViewShell::setKeyboardOpen(bool open) {
    // Only a real change reaches SDL, and the destructor relies on this flag to know whether text
    // input is still on.
    if (open == m_keyboardOpen) {
        return;
    }
    m_keyboardOpen = open;
    if (open) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

// Input -----------------------------------------------------------------------------------------

void GEViewShell::reportTouch(Phase phase, intptr_t id, float pixelX, float pixelY) {
    // The table is updated before the view is called and even when there is no view, so a handler
    // that calls cancelTouches finds it current: an ended touch is no longer there to be cancelled
    // a second time.
    if (phase == Phase::End) {
        m_activeTouches.erase(id);
    } else {
        m_activeTouches[id] = {pixelX, pixelY};
    }
    GEEGLView* view = GEEGLView::existingOpenGLView();
    if (!view) {
        return;
    }
    // The view takes parallel arrays of ids and positions; each call here carries a single touch.
    const intptr_t ids[1] = {id};
    const float xs[1] = {pixelX};
    const float ys[1] = {pixelY};
    switch (phase) {
    case Phase::Begin:
        view->handleTouchesBegin(1, ids, xs, ys);
        break;
    case Phase::Move:
        view->handleTouchesMove(1, ids, xs, ys);
        break;
    case Phase::End:
        view->handleTouchesEnd(1, ids, xs, ys);
        break;
    }
}

void GEViewShell::cancelTouches() {
    std::map<intptr_t, std::pair<float, float>> active;
    // All the state is reset before the view hears of it, and the loop runs over a local map, so
    // handlers may start or end touches meanwhile. Pointers still held down are forgotten: their
    // later moves and releases find no finger id, or m_mouseDown false, and do not reach the view.
    active.swap(m_activeTouches);
    m_fingerIds.clear();
    m_mouseDown = false;
    GEEGLView* view = GEEGLView::existingOpenGLView();
    if (!view) {
        return;
    }
    for (const auto& touch : active) {
        const intptr_t ids[1] = {touch.first};
        const float xs[1] = {touch.second.first};
        const float ys[1] = {touch.second.second};
        view->handleTouchesCancel(1, ids, xs, ys);
    }
}

bool GEViewShell::handleFinger(const SDL_TouchFingerEvent& finger, Uint32 type) {
    if (finger.touchId == SDL_MOUSE_TOUCHID) {
        return false; // made by SDL from the mouse, which is handled as itself
    }
    // SDL gives finger positions as fractions of the window: 0.5 on a drawable 1080 pixels wide is
    // pixel 540. That is why the window-unit scale used for the mouse does not apply here.
    const float x = finger.x * static_cast<float>(getPixelWidth());
    const float y = finger.y * static_cast<float>(getPixelHeight());
    // Finger ids are unique only within one touch device, so the device is part of the key.
    const auto key = std::make_pair(finger.touchId, finger.fingerId);
    auto found = m_fingerIds.find(key);
    if (type == SDL_FINGERDOWN) {
        if (found == m_fingerIds.end()) {
            // Numbers are not reused: a finger that gets 1, lifts and presses again gets 2. A
            // repeated down event without a release keeps the number it has.
            found = m_fingerIds.emplace(key, m_nextFingerId++).first;
        }
        reportTouch(Phase::Begin, found->second, x, y);
        return true;
    }
    if (found == m_fingerIds.end()) {
        return true; // a finger that went down before the window had the focus
    }
    const intptr_t id = found->second;
    if (type == SDL_FINGERMOTION) {
        reportTouch(Phase::Move, id, x, y);
    } else {
        // The id was copied out above because erasing invalidates `found`. Erasing before the
        // report also leaves the map settled while the view's handler runs.
        m_fingerIds.erase(found);
        reportTouch(Phase::End, id, x, y);
    }
    return true;
}

bool GEViewShell::handleMouse(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) {
            return false;
        }
        // A second press without a release between is consumed but starts no second touch, so the
        // view gets one Begin per End or Cancel.
        if (!m_mouseDown) {
            m_mouseDown = true;
            reportTouch(Phase::Begin, kMouseTouchId, static_cast<float>(event.button.x) * pixelScaleX(),
                        static_cast<float>(event.button.y) * pixelScaleY());
        }
        return true;
    case SDL_MOUSEMOTION:
        // Movement with the button up is no touch; returning false leaves it to the caller.
        if (event.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) {
            return false;
        }
        reportTouch(Phase::Move, kMouseTouchId, static_cast<float>(event.motion.x) * pixelScaleX(),
                    static_cast<float>(event.motion.y) * pixelScaleY());
        return true;
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !m_mouseDown) {
            return false;
        }
        m_mouseDown = false;
        reportTouch(Phase::End, kMouseTouchId, static_cast<float>(event.button.x) * pixelScaleX(),
                    static_cast<float>(event.button.y) * pixelScaleY());
        return true;
    default:
        return false;
    }
}

void GEViewShell::insertText(const char* text, int length) {
    if (m_keyboardSink.insertText) {
        m_keyboardSink.insertText(text, length);
    }
}

bool GEViewShell::handleKeyboard(const SDL_Event& event) {
    if (!m_keyboardOpen) {
        return false;
    }
    if (event.type == SDL_TEXTINPUT) {
        // SDL delivers UTF-8 and the length counts bytes, not characters: "é" has length 2.
        insertText(event.text.text, static_cast<int>(std::strlen(event.text.text)));
        return true;
    }
    if (event.type != SDL_KEYDOWN) {
        return false;
    }
    // Printable keys arrive separately as SDL_TEXTINPUT, so their key-down events return false
    // here; handling them too would type each character twice. Enter and Backspace produce no text
    // event and are translated here. Auto-repeat is not filtered, so holding Backspace keeps
    // deleting.
    switch (event.key.keysym.sym) {
    case SDLK_BACKSPACE:
        if (m_keyboardSink.deleteBackward) {
            m_keyboardSink.deleteBackward();
        }
        return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        insertText("\n", 1);
        return true;
    default:
        return false;
    }
}

bool GEViewShell::handleInputEvent(const SDL_Event& event) {
    // Checked here once, so the handlers below need not test for a closed window.
    if (m_closed) {
        return false;
    }
    switch (event.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        return handleFinger(event.tfinger, event.type);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP:
        return handleMouse(event);
    case SDL_TEXTINPUT:
    case SDL_KEYDOWN:
        return handleKeyboard(event);
    default:
        return false;
    }
}

} // namespace ge
