/*
 * Queries the GL once, when the shared instance is created, and answers later questions from the
 * stored results. The extension string is copied first because the feature flags are derived from
 * it.
 */
#include "render/GEConfiguration.h"

#include "render/GEGLStateCache.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace ge {

namespace {

GEConfiguration* s_sharedConfiguration = nullptr;

} // namespace

GEConfiguration* GEConfiguration::sharedConfiguration() {
    if (!s_sharedConfiguration) {
        s_sharedConfiguration = new GEConfiguration();
        s_sharedConfiguration->init();
    }
    return s_sharedConfiguration;
}

void GEConfiguration::purgeConfiguration() {
    if (s_sharedConfiguration) {
        GEConfiguration* configuration = s_sharedConfiguration;
        // Cleared before the release, so the static does not point at an object being destroyed.
        s_sharedConfiguration = nullptr;
        configuration->release();
    }
}

bool GEConfiguration::init() {
    // Drops errors left by earlier GL calls; the second clearing below removes those raised by the
    // queries here.
    geClearGLErrors();
    const GLubyte* extensions = glGetString(GL_EXTENSIONS);
    m_hasExtensions = extensions != nullptr;
    m_glExtensions = extensions ? reinterpret_cast<const char*>(extensions) : "";

    // Reset before each query, because a GL query that fails leaves its output untouched and the
    // limit then reads 0.
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    m_maxTextureSize = value;
    value = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &value);
    m_maxTextureUnits = value;
    // Only implementations with the multisample extension know this query; others raise an error.
    m_maxSamplesAllowed = 0;
    if (checkForGLExtension("GL_APPLE_framebuffer_multisample")) {
        value = 0;
        glGetIntegerv(GL_MAX_SAMPLES_APPLE, &value);
        m_maxSamplesAllowed = value;
    }
    geClearGLErrors();

    m_supportsPVRTC = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    m_supportsNPOT = true;
    m_supportsBGRA8888 = checkForGLExtension("GL_IMG_texture_format_BGRA888");
    m_supportsDiscardFramebuffer = checkForGLExtension("GL_EXT_discard_framebuffer");
    m_supportsShareableVAO = checkForGLExtension("vertex_array_object");
    return true;
}

bool GEConfiguration::checkForGLExtension(const char* name) const {
    // A substring test, so a partial name matches: "vertex_array_object" finds the extension under
    // different vendor prefixes.
    return m_hasExtensions && name && m_glExtensions.find(name) != std::string::npos;
}

} // namespace ge
