/*
 * Stores the scale exactly as given; readers get 1 until the first set.
 */
#include "render/GEViewport.h"

namespace ge {

namespace {
float s_contentScaleFactor = 1.0f;
} // namespace

float geViewportContentScaleFactor() {
    return s_contentScaleFactor;
}

void geViewportSetContentScaleFactor(float scale) {
    s_contentScaleFactor = scale;
}

} // namespace ge
