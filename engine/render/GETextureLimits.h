#pragma once
// What the current GL allows for textures.

#include <GLES2/gl2.h>

namespace ge {

unsigned int geTextureMaxSize();
bool geTextureSupportsNPOT();
bool geTextureSupportsPVRTC();
bool geTextureSupportsBGRA8888();
float geTextureContentScaleFactor();

} // namespace ge
