#pragma once
// GETouchDelegate: what a touch receiver implements. Targeted receivers get one touch at a time and
// claim it by returning true from geTouchBegan; standard receivers get whole sets of touches. Every
// implementer is also a GEObject: the dispatcher's handler keeps it alive while it is registered. The
// event argument is always null. Each callback does nothing by default (geTouchBegan claims nothing).

namespace ge {

class GEEvent;
class GESet;
class GETouch;

class GETouchDelegate {
public:
    virtual ~GETouchDelegate() = default;

    // Targeted: true claims the touch, and only a claimed touch's later phases arrive.
    virtual bool geTouchBegan(GETouch*, GEEvent*) { return false; }
    virtual void geTouchMoved(GETouch*, GEEvent*) {}
    virtual void geTouchEnded(GETouch*, GEEvent*) {}
    virtual void geTouchCancelled(GETouch*, GEEvent*) {}

    // Standard: the touches of the phase that no swallowing targeted receiver took.
    virtual void geTouchesBegan(GESet*, GEEvent*) {}
    virtual void geTouchesMoved(GESet*, GEEvent*) {}
    virtual void geTouchesEnded(GESet*, GEEvent*) {}
    virtual void geTouchesCancelled(GESet*, GEEvent*) {}
};

} // namespace ge
