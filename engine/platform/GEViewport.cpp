#include "platform/GEViewport.h"

namespace ge {

namespace {
float s_contentScaleFactor = 1.0f;
// Plain floats: a GESize is an engine object and would take an object id before main.
float s_winWidth = 0.0f;
float s_winHeight = 0.0f;
} // namespace

float geViewportContentScaleFactor() {
    return s_contentScaleFactor;
}

void geViewportSetContentScaleFactor(float scale) {
    s_contentScaleFactor = scale;
}

void geViewportSetWinSize(const GESize& size) {
    s_winWidth = size.width;
    s_winHeight = size.height;
}

GEPoint geViewportConvertToGL(const GEPoint& point) {
    return GEPoint(point.x, s_winHeight - point.y);
}

} // namespace ge
