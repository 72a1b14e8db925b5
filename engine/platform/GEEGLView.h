#pragma once
// GEEGLView: the engine's OpenGL view on this host. It draws into the current view shell (the window
// of GEViewShell), presents its frames, opens and closes the keyboard, and reports the shell's touches
// to its touch delegate: the director's touch dispatcher, once the director has the view. One
// instance, built by the first sharedOpenGLView() and living until the process ends; the director uses
// it without owning it.

#include "platform/GEEGLViewProtocol.h"

namespace ge {

class GEEGLView : public GEEGLViewProtocol {
public:
    // The view; the first call takes the frame size and the design size from the current shell's
    // drawable (0 x 0 when no shell is open).
    static GEEGLView* sharedOpenGLView();
    // The view when sharedOpenGLView has built it, else null (nothing is built).
    static GEEGLView* existingOpenGLView();

    GEEGLView(const GEEGLView&) = delete;
    GEEGLView& operator=(const GEEGLView&) = delete;

    // Stops the display link and takes the shell off the screen.
    void end() override;
    // A shell is open to draw into.
    bool isOpenGLReady() override;
    void swapBuffers() override;
    void setIMEKeyboardState(bool open) override;

    // Scale x = scale y = factor; the shell lays itself out again. Always true.
    bool setContentScaleFactor(float factor);
    // The keyboard of the next text entry: number pad or default.
    void setIMEKeyboardNumber();
    void setIMEKeyboardDefault();

private:
    GEEGLView();
    ~GEEGLView() override;
};

} // namespace ge
