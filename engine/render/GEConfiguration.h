#pragma once
// GEConfiguration is the probe of the GL implementation's limits and extensions that texture code
// consults. The one instance is made by the first sharedConfiguration() (with a GL context current)
// and released by purgeConfiguration(), which the director's purge calls.

#include "base/GEObject.h"

#include <string>

namespace ge {

class GEConfiguration : public GEObject {
public:
    static GEConfiguration* sharedConfiguration();
    static void purgeConfiguration();

    // Reads the limits and the extension string of the current GL context.
    bool init();

    int getMaxTextureSize() const { return m_maxTextureSize; }
    int getMaxModelviewStackDepth() const { return m_maxModelviewStackDepth; }
    bool supportsPVRTC() const { return m_supportsPVRTC; }
    bool supportsNPOT() const { return m_supportsNPOT; }
    bool supportsBGRA8888() const { return m_supportsBGRA8888; }
    bool supportsDiscardFramebuffer() const { return m_supportsDiscardFramebuffer; }
    bool supportsShareableVAO() const { return m_supportsShareableVAO; }
    int getMaxSamplesAllowed() const { return m_maxSamplesAllowed; }
    int getMaxTextureUnits() const { return m_maxTextureUnits; }

    // True when the GL reports an extension string containing `name`.
    bool checkForGLExtension(const char* name) const;

private:
    GEConfiguration() = default;

    int m_maxTextureSize = 0;
    int m_maxModelviewStackDepth = 0;
    bool m_supportsPVRTC = false;
    bool m_supportsNPOT = false;
    bool m_supportsBGRA8888 = false;
    bool m_supportsDiscardFramebuffer = false;
    bool m_supportsShareableVAO = false;
    int m_maxSamplesAllowed = 0;
    int m_maxTextureUnits = 0;
    // A copy: the GL's own string lives only as long as its context.
    std::string m_glExtensions;
    bool m_hasExtensions = false;
};

} // namespace ge
