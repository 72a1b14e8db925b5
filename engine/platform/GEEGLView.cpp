/*
 * Connects the engine's view to whatever view shell is current. The shell is looked up again on
 * each call and not stored, so a call made while none is open does nothing, or reports not ready.
 * The frame size is the exception: it is read once, when the view is built. Ending the view also
 * stops the shared display link.
 */
#include "platform/GEEGLView.h"

#include "platform/GEDisplayLink.h"
#include "platform/GEViewShell.h"

namespace ge {

namespace {

GEEGLView* s_existingView = nullptr;

} // namespace

GEEGLView::GEEGLView() {
    GEViewShell* shell = GEViewShell::current();
    if (shell) {
        // A shell that opens or changes size later does not alter these values by itself; that
        // takes another setFrameSize.
        setFrameSize(static_cast<float>(shell->getPixelWidth()), static_cast<float>(shell->getPixelHeight()));
    }
    s_existingView = this;
}

GEEGLView::~GEEGLView() {
    if (s_existingView == this) {
        s_existingView = nullptr;
    }
}

GEEGLView* GEEGLView::sharedOpenGLView() {
    // Built on the first call, so the shell should be open by then for the view to get a real
    // size.
    static GEEGLView view;
    return &view;
}

GEEGLView* GEEGLView::existingOpenGLView() {
    return s_existingView;
}

void GEEGLView::end() {
    // The link stops first, so it fires no further frame once the shell is closed.
    GEDisplayLink::sharedDisplayLink()->destroy();
    if (GEViewShell* shell = GEViewShell::current()) {
        shell->close();
    }
}

bool GEEGLView::isOpenGLReady() {
    GEViewShell* shell = GEViewShell::current();
    return shell && !shell->isClosed();
}

void GEEGLView::swapBuffers() {
    if (GEViewShell* shell = GEViewShell::current()) {
        shell->present();
    }
}

void GEEGLView::setIMEKeyboardState(bool open) {
    if (GEViewShell* shell = GEViewShell::current()) {
        shell->setKeyboardOpen(open);
    }
}

bool GEEGLView::setContentScaleFactor(float factor) {
    // Overwrites the factors that setDesignResolutionSize worked out; the viewport rectangle and
    // the policy stay as they were.
    m_scaleX = factor;
    m_scaleY = factor;
    if (GEViewShell* shell = GEViewShell::current()) {
        shell->layoutSubviews();
    }
    return true;
}

void GEEGLView::setIMEKeyboardNumber() {
    if (GEViewShell* shell = GEViewShell::current()) {
        shell->setKeyboardType(GEViewShell::kKeyboardNumberPad);
    }
}

void GEEGLView::setIMEKeyboardDefault() {
    if (GEViewShell* shell = GEViewShell::current()) {
        shell->setKeyboardType(GEViewShell::kKeyboardDefault);
    }
}

} // namespace ge
