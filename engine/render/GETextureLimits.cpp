/*
 * Answers from the current GL context, asked anew on each call, except for the NPOT and scale
 * factor answers, which are constants.
 */
#include "render/GETextureLimits.h"

#include <cstring>

namespace ge {

namespace {
bool hasExtension(const char* name) {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Without a current context glGetString gives null, which counts as not supported.
    return extensions && std::strstr(extensions, name);
}
} // namespace

unsigned int geTextureMaxSize() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size > 0 ? static_cast<unsigned int>(size) : 0;
}
bool geTextureSupportsNPOT() {
    return true;
}
bool geTextureSupportsPVRTC() {
    return hasExtension("GL_IMG_texture_compression_pvrtc");
}
bool geTextureSupportsBGRA8888() {
    return hasExtension("GL_IMG_texture_format_BGRA888");
}
float geTextureContentScaleFactor() {
    return 1.0f;
}

} // namespace ge
