#pragma once
// GEGrabber: the framebuffer object of a grid, which points drawing at the grid's texture. The grabber
// owns its GL framebuffer and deletes it (through the GL state cache) when destroyed; it never owns the
// texture. create() returns an autoreleased grabber, null when GL gives no framebuffer.

#include "base/GEObject.h"

#include <GLES2/gl2.h>

namespace ge {

class GETexture2D;

class GEGrabber : public GEObject {
public:
    GEGrabber();
    ~GEGrabber() override;
    GEGrabber(const GEGrabber&) = delete;
    GEGrabber& operator=(const GEGrabber&) = delete;

    static GEGrabber* create();

    // Attaches the texture as the framebuffer's colour target. False (logged) when GL cannot draw into
    // it. The framebuffer bound before the call is bound again.
    bool grab(GETexture2D* texture);
    // From here on drawing goes into the texture, cleared to transparent black. The framebuffer binding
    // and clear colour found here are restored by afterRender.
    void beforeRender(GETexture2D* texture);
    void afterRender(GETexture2D* texture);

    GLuint getFramebuffer() const { return m_fbo; }

private:
    GLuint m_fbo = 0;
    GLuint m_oldFBO = 0;
    GLfloat m_oldClearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace ge
