#pragma once
// GEEGLViewProtocol is the engine's picture of the OpenGL view, whatever hosts it: the frame size in
// pixels, the design resolution and the policy that maps one onto the other, the viewport and
// scissor in design points, and the entry of host touches through a registry of five touch slots.
// The host's view derives from it and supplies the drawing surface; the touch delegate is not owned.

#include "base/GEGeometry.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace ge {

class GEEvent;
class GESet;
class GETouch;

// Receives the touch sets the view builds (the director's touch dispatcher). The event is null.
class EGLTouchDelegate {
public:
    virtual ~EGLTouchDelegate() = default;
    virtual void touchesBegan(GESet* touches, GEEvent* event) = 0;
    virtual void touchesMoved(GESet* touches, GEEvent* event) = 0;
    virtual void touchesEnded(GESet* touches, GEEvent* event) = 0;
    virtual void touchesCancelled(GESet* touches, GEEvent* event) = 0;
};

enum ResolutionPolicy {
    // Both axes scaled to the frame: the picture is stretched.
    kResolutionExactFit = 0,
    // The larger factor on both axes: the frame is filled, part of the design area is cut off.
    kResolutionNoBorder = 1,
    // The smaller factor on both axes: the whole design area shows, centred, with bars.
    kResolutionShowAll = 2,
    kResolutionUnknown = 3,
};

// The longest view name kept.
constexpr int kGEViewNameLength = 50;

// The most touches tracked at once; a further finger is ignored until one lifts.
constexpr int kGEMaxTouches = 5;

class GEEGLViewProtocol {
public:
    GEEGLViewProtocol();
    virtual ~GEEGLViewProtocol();

    // The host's part: end the view, report readiness, present a frame, show or hide the keyboard.
    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setIMEKeyboardState(bool open) = 0;

    virtual const GESize& getFrameSize() const { return m_frameSize; }
    // Sets the frame and the design resolution to (width, height) pixels.
    virtual void setFrameSize(float width, float height);
    // The part of the design area that shows on the frame.
    virtual GESize getVisibleSize() const;
    virtual GEPoint getVisibleOrigin() const;
    // Maps the design area onto the frame under `policy`; a zero width or height changes nothing.
    // Then the design-resolution listener runs: when the view is the director's, the window size
    // follows and the GL defaults are applied again.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    virtual const GESize& getDesignResolutionSize() const { return m_designResolutionSize; }
    virtual void setTouchDelegate(EGLTouchDelegate* delegate) { m_delegate = delegate; }
    EGLTouchDelegate* getTouchDelegate() const { return m_delegate; }
    // Run after every change of the design resolution. The director sets it on the view it attaches
    // and empties it when it lets the view go (an empty function: nobody listens).
    void setDesignResolutionListener(std::function<void()> listener) {
        m_designResolutionListener = std::move(listener);
    }
    // glViewport and glScissor of a rectangle given in design points.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    // Keeps at most kGEViewNameLength characters; a null or empty name keeps the old one.
    virtual void setViewName(const char* name);
    const char* getViewName() const { return m_viewName; }

    // Host touches: `ids` stay the same for one finger from down to up; x and y are pixels of the
    // view with the origin at the top left.
    virtual void handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]);

    // The picture's rectangle in pixels of the frame.
    const GERect& getViewPortRect() const { return m_viewPortRect; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    ResolutionPolicy getResolutionPolicy() const { return m_resolutionPolicy; }

    // Forgets every tracked touch (the registry is shared by all views). For tests and shutdown.
    static void resetTouches();

protected:
    // Moves `touch` (in `slot`) to the design point under the view pixel (pixelX, pixelY).
    void setTouchInfoInDesign(GETouch* touch, int slot, float pixelX, float pixelY) const;
    // Updates, collects and forgets the touches of an end or cancel into `set`.
    void collectEndingTouches(GESet* set, int num, const intptr_t ids[], const float xs[], const float ys[]);

    EGLTouchDelegate* m_delegate = nullptr;
    std::function<void()> m_designResolutionListener;
    GESize m_frameSize;
    GESize m_designResolutionSize;
    GERect m_viewPortRect;
    char m_viewName[kGEViewNameLength + 1] = {0};
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    ResolutionPolicy m_resolutionPolicy = kResolutionUnknown;
};

} // namespace ge
