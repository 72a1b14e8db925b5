/*
 * Redirects drawing into a texture through one framebuffer object that the constructor generates.
 * A successful grab leaves its texture attached to that framebuffer, so beforeRender and
 * afterRender ignore their argument. These two bracket the drawing and share one saved binding and
 * clear colour, so they must run as a pair and cannot nest on the same grabber.
 */
#include "render/GEGrabber.h"

#include "base/GELog.h"
#include "render/GEGLStateCache.h"
#include "render/GETexture2D.h"

namespace ge {

GEGrabber::GEGrabber() {
    glGenFramebuffers(1, &m_fbo);
}

GEGrabber::~GEGrabber() {
    if (m_fbo) {
        geGLDeleteFramebuffer(m_fbo);
    }
}

GEGrabber* GEGrabber::create() {
    GEGrabber* grabber = new GEGrabber();
    if (!grabber->m_fbo) {
        GELog("GEGrabber: GL gave no framebuffer object");
    }
    return finishCreate(grabber, grabber->m_fbo != 0);
}

bool GEGrabber::grab(GETexture2D* texture) {
    if (!texture || !texture->getName()) {
        GELog("GEGrabber::grab: no texture to draw into");
        return false;
    }
    const GLuint previous = geGLFramebufferBinding();
    geGLBindFramebuffer(m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Restored before the status is examined, so success and failure both leave the caller's
    // binding in place.
    geGLBindFramebuffer(previous);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        GELog("GEGrabber::grab: GL cannot draw into the %u x %u texture (framebuffer status 0x%x)",
              texture->getPixelsWide(), texture->getPixelsHigh(), status);
        // A refused attachment may have left an error behind; it belongs to this failure only.
        geClearGLErrors();
        return false;
    }
    return true;
}

void GEGrabber::beforeRender(GETexture2D*) {
    // Read before the bind below, which would otherwise make m_fbo itself the framebuffer to
    // return to.
    m_oldFBO = geGLFramebufferBinding();
    geGLBindFramebuffer(m_fbo);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, m_oldClearColor);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GEGrabber::afterRender(GETexture2D*) {
    geGLBindFramebuffer(m_oldFBO);
    glClearColor(m_oldClearColor[0], m_oldClearColor[1], m_oldClearColor[2], m_oldClearColor[3]);
}

} // namespace ge
