#pragma once
// GETouch is one finger on the screen as the OpenGL view reports it: a slot id (0 to 4, reused after
// each touch-up) and the current and previous points in design coordinates with the origin at the
// top left. The view owns the touches of its registry; dispatch retains what it keeps.

#include "base/GEGeometry.h"
#include "base/GEObject.h"

namespace ge {

class GETouch : public GEObject {
public:
    GETouch() = default;

    int getID() const { return m_id; }
    // The point as the view stored it (origin top left).
    GEPoint getLocationInView() const { return m_point; }
    GEPoint getPreviousLocationInView() const { return m_prevPoint; }
    // The point in engine coordinates (origin bottom left), through the director's window size.
    GEPoint getLocation() const;
    GEPoint getPreviousLocation() const;

    // Called by the view at every phase: the old point becomes the previous one.
    void setTouchInfo(int id, float x, float y);

private:
    int m_id = 0;
    GEPoint m_point;
    GEPoint m_prevPoint;
};

} // namespace ge
