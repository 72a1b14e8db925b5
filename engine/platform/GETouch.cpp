/*
 * Keeps a touch's last two view points, saving the old one before overwriting it, and converts
 * them on request.
 */
#include "platform/GETouch.h"

#include "platform/GEViewport.h"

namespace ge {

GEPoint GETouch::getLocation() const {
    return geViewportConvertToGL(m_point);
}

GEPoint GETouch::getPreviousLocation() const {
    return geViewportConvertToGL(m_prevPoint);
}

void GETouch::setTouchInfo(int id, float x, float y) {
    m_id = id;
    m_prevPoint = m_point;
    m_point = GEPoint(x, y);
}

} // namespace ge
