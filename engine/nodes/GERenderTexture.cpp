/*
 * Redirects drawing into a texture and shows or exports the result. Initialisation builds the
 * texture, a framebuffer around it and a child sprite that displays it. begin() saves the GL state
 * it changes and switches to the framebuffer, and end() puts that state back; the calls must pair
 * up, the innermost render texture ending first, because the nested ones form a chain through
 * s_drawingTarget and m_enclosing. readPixels() is the common source for both the image and the
 * PNG file.
 */
#include "nodes/GERenderTexture.h"

#include "base/GEFileUtils.h"
#include "base/GELog.h"
#include "nodes/GEDirector.h"
#include "nodes/GESprite.h"
#include "platform/GEImage.h"
#include "platform/GEPNGWriter.h"
#include "render/GEConfiguration.h"
#include "render/GEGLStateCache.h"
#include "render/GEMatrixMath.h"
#include "render/GEMatrixStack.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <climits>
#include <new>

namespace ge {

namespace {

// The innermost render texture being drawn into; null while drawing goes to the window.
GERenderTexture* s_drawingTarget = nullptr;

// Tile-based Qualcomm GPUs want a cleared attachment at the start of each pass.
bool wantsClearedAttachment() {
    return GEConfiguration::sharedConfiguration()->checkForGLExtension("GL_QCOM");
}

// A texture of glWidth × glHeight pixels with zeros in it, content size width × height; null (logged)
// when it cannot be made.
GETexture2D* newZeroTexture(GETexture2DPixelFormat format, unsigned int glWidth, unsigned int glHeight, int width,
                            int height) {
    GETexture2D* texture = new GETexture2D();
    if (!texture->initWithZeros(format, glWidth, glHeight,
                                GESize(static_cast<float>(width), static_cast<float>(height)))) {
        texture->release();
        return nullptr;
    }
    // The caller owns the one reference and has to release it.
    return texture;
}

} // namespace

GERenderTexture::GERenderTexture() = default;

GERenderTexture::~GERenderTexture() {
    // begin() retains the node until its end(), so a node is never destroyed while drawn into.
    if (m_framebuffer) {
        // Each handle is tested by itself because an initialisation that failed halfway leaves
        // some of them unset; what it did create is freed here.
        geGLDeleteFramebuffer(m_framebuffer);
    }
    if (m_depthRenderbuffer) {
        geGLDeleteRenderbuffer(m_depthRenderbuffer);
    }
    if (m_sprite) {
        m_sprite->release();
    }
    if (m_texture) {
        m_texture->release();
    }
    if (m_textureCopy) {
        m_textureCopy->release();
    }
}

GERenderTexture* GERenderTexture::create(int width, int height, GETexture2DPixelFormat format) {
    GERenderTexture* node = new GERenderTexture();
    return finishCreate(node, node->initWithWidthAndHeight(width, height, format, 0));
}

GERenderTexture* GERenderTexture::create(int width, int height) {
    return create(width, height, kGETexture2DPixelFormat_RGBA8888);
}

bool GERenderTexture::initWithWidthAndHeight(int width, int height, GETexture2DPixelFormat format,
                                             GLuint depthStencilFormat) {
    // A second run would overwrite the handles of the first and lose them.
    if (m_framebuffer) {
        GELog("GERenderTexture: already initialised");
        return false;
    }
    const float scale = GEDirector::sharedDirector()->getContentScaleFactor();
    const float scaledWidth = static_cast<float>(width) * scale;
    const float scaledHeight = static_cast<float>(height) * scale;
    GEConfiguration* configuration = GEConfiguration::sharedConfiguration();
    const float maxSide = static_cast<float>(configuration->getMaxTextureSize());
    // Tested as floats, before the casts, since converting a float beyond the range of int is
    // undefined. The negated form also refuses a NaN, which fails every comparison. One point at
    // scale 0.5 is half a pixel and is refused.
    if (!(scaledWidth >= 1.0f && scaledHeight >= 1.0f && scaledWidth <= maxSide && scaledHeight <= maxSide)) {
        GELog("GERenderTexture: a texture of %d x %d points cannot be made (each side must be 1 to %d pixels)", width,
              height, configuration->getMaxTextureSize());
        return false;
    }
    // Fractions are cut off: 101 points at scale 1.5 are 151.5, so 151 pixels.
    const int pixelsWide = static_cast<int>(scaledWidth);
    const int pixelsHigh = static_cast<int>(scaledHeight);
    unsigned int glWidth = static_cast<unsigned int>(pixelsWide);
    unsigned int glHeight = static_cast<unsigned int>(pixelsHigh);
    // Only the storage grows: 300 x 200 pixels are kept in a 512 x 256 texture, while the content
    // size stays 300 x 200. The viewport and the read-back use the content size and so leave the
    // padding out.
    if (!configuration->supportsNPOT()) {
        glWidth = geNextPOT(glWidth);
        glHeight = geNextPOT(glHeight);
    }

    m_pixelFormat = format;
    m_texture = newZeroTexture(format, glWidth, glHeight, pixelsWide, pixelsHigh);
    if (!m_texture) {
        return false;
    }
    // The second texture matches the first in size and format because begin() attaches it in the
    // first one's place.
    if (wantsClearedAttachment()) {
        m_textureCopy = newZeroTexture(format, glWidth, glHeight, pixelsWide, pixelsHigh);
        if (!m_textureCopy) {
            return false;
        }
    }

    // Both bindings are saved before anything is bound, so that creating a render texture in the
    // middle of other drawing does not redirect that drawing.
    const GLuint previousRenderbuffer = geGLRenderbufferBinding();
    m_previousFramebuffer = geGLFramebufferBinding();
    glGenFramebuffers(1, &m_framebuffer);
    geGLBindFramebuffer(m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture->getName(), 0);
    if (depthStencilFormat != 0) {
        glGenRenderbuffers(1, &m_depthRenderbuffer);
        geGLBindRenderbuffer(m_depthRenderbuffer);
        // Uses the storage size, not the content size: OpenGL ES 2 requires all attachments of a
        // framebuffer to have the same dimensions.
        glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, static_cast<GLsizei>(glWidth),
                              static_cast<GLsizei>(glHeight));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthRenderbuffer);
        // This format packs depth and stencil into one buffer, which has to be attached at both
        // points before the stencil can be used. Any other format serves as depth only.
        if (depthStencilFormat == GL_DEPTH24_STENCIL8_OES) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthRenderbuffer);
        }
    }
    // Asked while the new framebuffer is still bound, as the check applies to the current binding.
    // The old bindings then return on success and failure alike.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    geGLBindRenderbuffer(previousRenderbuffer);
    geGLBindFramebuffer(m_previousFramebuffer);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        GELog("GERenderTexture: GL cannot draw into a %d x %d texture of format %d with depth format 0x%x "
              "(framebuffer status 0x%x)",
              pixelsWide, pixelsHigh, static_cast<int>(format), depthStencilFormat, status);
        // A refused attachment may have left an error behind; it belongs to this failure only.
        geClearGLErrors();
        return false;
    }

    m_texture->setAliasTexParameters();
    m_sprite = GESprite::createWithTexture(m_texture);
    if (!m_sprite) {
        return false;
    }
    // The reference that m_sprite stands for, given back in setSprite() or the destructor.
    m_sprite->retain();
    // The framebuffer's rows run bottom-up: the sprite shows them upright.
    m_sprite->setScaleY(-1.0f);
    addChild(m_sprite);
    // What is drawn into the texture is premultiplied by the engine's blending.
    m_sprite->setBlendFunc(geBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
    return true;
}

// Swaps only the reference held in m_sprite; null is accepted. The child list is not touched, so
// the sprite that initialisation added remains a child until it is removed.
void GERenderTexture::setSprite(GESprite* sprite) {
    if (sprite == m_sprite) {
        return;
    }
    if (sprite) {
        sprite->retain();
    }
    if (m_sprite) {
        m_sprite->release();
    }
    m_sprite = sprite;
}

// Drawing into the texture --------------------------------------------------------------------------

void GERenderTexture::begin() {
    // A second begin() would replace the saved viewport and framebuffer with this texture's own,
    // and end() could no longer return to the outer target.
    if (m_drawing) {
        GELog("GERenderTexture::begin: already drawing into this render texture");
        return;
    }
    if (!m_framebuffer) {
        GELog("GERenderTexture::begin: not initialised");
        return;
    }
    const GESize& texturePixels = m_texture->getContentSizeInPixels();
    // A unit of the current model-view space covers a pixel of the current target: the window, or the
    // texture of the enclosing render texture. Scaling by target ÷ texture puts each point on the pixel
    // of this texture that matches the target's.
    const GESize targetPixels = s_drawingTarget ? s_drawingTarget->m_texture->getContentSizeInPixels()
                                                : GEDirector::sharedDirector()->getWinSizeInPixels();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPushMatrix();
    kmMat4 scale;
    kmMat4Identity(&scale);
    // Entries 0 and 5 are the x and y scale of the column-major matrix. With a 960 pixel window
    // and a 480 pixel texture the factor is 2: x = 240 becomes 480, the middle of the window's
    // range, and the viewport puts that on texture pixel 240. Nested factors multiply: a 240 pixel
    // texture inside adds another 2, which makes 4 = 960 / 240.
    scale.mat[0] = targetPixels.width / texturePixels.width;
    scale.mat[5] = targetPixels.height / texturePixels.height;
    kmGLMultMatrix(&scale);

    // Kept per node, so each level of nesting returns to its own viewport.
    glGetIntegerv(GL_VIEWPORT, m_previousViewport);
    glViewport(0, 0, static_cast<GLsizei>(texturePixels.width), static_cast<GLsizei>(texturePixels.height));
    // Inside another render texture this is that one's framebuffer, so end() resumes drawing there
    // and not in the window.
    m_previousFramebuffer = geGLFramebufferBinding();
    geGLBindFramebuffer(m_framebuffer);
    if (m_textureCopy) {
        // The clear lands on the copy, so the colours already in m_texture survive and a later
        // begin() can add to them. The depth buffer belongs to the framebuffer, not to the copy,
        // and is really cleared.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_textureCopy->getName(), 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture->getName(), 0);
    }

    // Links this node in front of the enclosing one, a stack without separate storage; end()
    // unlinks it.
    m_enclosing = s_drawingTarget;
    s_drawingTarget = this;
    m_drawing = true;
    // Balanced by the release() in end(): the node may lose its other owners while it is being
    // drawn into.
    retain();
}

void GERenderTexture::beginWithClear(float r, float g, float b, float a) {
    // begin() can refuse in two ways. When the node was drawing already, m_drawing is true
    // afterwards too, so only the earlier value keeps this call from wiping a drawing in progress.
    const bool wasDrawing = m_drawing;
    begin();
    if (wasDrawing || !m_drawing) {
        return;
    }
    GLfloat previousColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The clear colour is global GL state, so it is read first and restored for whoever clears
    // next.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, previousColor);
    glClearColor(r, g, b, a);
    // Depth and stencil are cleared only if a renderbuffer exists. The viewport does not limit
    // glClear(), so the padding of an enlarged texture gets the colour too.
    glClear(m_depthRenderbuffer ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT
                                : GL_COLOR_BUFFER_BIT);
    glClearColor(previousColor[0], previousColor[1], previousColor[2], previousColor[3]);
}

void GERenderTexture::end() {
    // Ending out of order would bind an older framebuffer while the inner texture still counts as
    // the target, so the call is refused and nothing changes.
    if (!m_drawing || s_drawingTarget != this) {
        GELog("GERenderTexture::end: %s", m_drawing ? "a render texture begun after this one has not ended"
                                                    : "not drawing into this render texture");
        return;
    }
    // Undoes begin(). The matrix pop is right only if everything drawn in between has popped as
    // many model-view matrices as it pushed.
    geGLBindFramebuffer(m_previousFramebuffer);
    glViewport(m_previousViewport[0], m_previousViewport[1], m_previousViewport[2], m_previousViewport[3]);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPopMatrix();
    s_drawingTarget = m_enclosing;
    m_enclosing = nullptr;
    m_drawing = false;
    // Last: it may destroy the node.
    release();
}

void GERenderTexture::clear(float r, float g, float b, float a) {
    const bool wasDrawing = m_drawing;
    beginWithClear(r, g, b, a);
    // Ends only what this call itself began. During a drawing in progress nothing is cleared and
    // that drawing goes on.
    if (!wasDrawing && m_drawing) {
        end();
    }
}

// Reading back --------------------------------------------------------------------------------------

std::unique_ptr<unsigned char[]> GERenderTexture::readPixels(int* width, int* height) {
    // On failure the result is null and the two sizes are not written. On success it holds tightly
    // packed rows, the bottom row first.
    if (!m_texture || !m_framebuffer) {
        GELog("GERenderTexture: no texture to read");
        return nullptr;
    }
    const GESize& size = m_texture->getContentSizeInPixels();
    const int w = static_cast<int>(size.width);
    const int h = static_cast<int>(size.height);
    // Four bytes per pixel whatever the texture's own format, because the read asks for RGBA
    // bytes: 300 x 200 pixels need 240000.
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    std::unique_ptr<unsigned char[]> pixels(new (std::nothrow) unsigned char[bytes]);
    if (!pixels) {
        GELog("GERenderTexture: out of memory for reading %d x %d pixels", w, h);
        return nullptr;
    }
    // Saved and restored, so reading also works between begin() and end().
    const GLuint previous = geGLFramebufferBinding();
    geGLBindFramebuffer(m_framebuffer);
    // Rows must follow each other without padding. With an alignment of 8, a width of 3 would take
    // 16 bytes per row instead of 12 and run past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
    geGLBindFramebuffer(previous);
    *width = w;
    *height = h;
    return pixels;
}

// The caller owns the image returned and has to release it; null means a failure.
GEImage* GERenderTexture::newGEImage() {
    int width = 0;
    int height = 0;
    std::unique_ptr<unsigned char[]> pixels = readPixels(&width, &height);
    if (!pixels) {
        return nullptr;
    }
    const size_t stride = static_cast<size_t>(width) * 4;
    // The length is passed on as an int. 20000 x 30000 pixels would be 2400000000 bytes, above the
    // limit of 2147483647.
    if (stride * static_cast<size_t>(height) > static_cast<size_t>(INT_MAX)) {
        GELog("GERenderTexture: %d x %d pixels do not fit an image", width, height);
        return nullptr;
    }
    // The image's first row is the texture's top row, which GL reads last.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        // Swaps whole rows in place from the outside in. With 5 rows, 0 and 4 change places, then
        // 1 and 3, and row 2 stays.
        unsigned char* upper = pixels.get() + static_cast<size_t>(top) * stride;
        std::swap_ranges(upper, upper + stride, pixels.get() + static_cast<size_t>(bottom) * stride);
    }
    GEImage* image = new (std::nothrow) GEImage();
    if (!image) {
        GELog("GERenderTexture: out of memory for an image");
        return nullptr;
    }
    if (!image->initWithRawData(pixels.get(), static_cast<int>(stride * static_cast<size_t>(height)), width, height,
                                8)) {
        image->release();
        return nullptr;
    }
    return image;
}

bool GERenderTexture::saveToFile(const char* path) {
    if (!path || !*path) {
        GELog("GERenderTexture::saveToFile: no file name");
        return false;
    }
    // An absolute path is used as it stands. Any other is appended to the writable folder with no
    // separator added in between.
    const std::string fullPath =
        path[0] == '/' ? std::string(path) : GEFileUtils::sharedFileUtils()->getWriteablePath() + path;
    int width = 0;
    int height = 0;
    std::unique_ptr<unsigned char[]> pixels = readPixels(&width, &height);
    // A failed read ends the expression before the writer runs. Unlike in newGEImage(), the rows
    // are handed over as GL delivered them, bottom row first.
    return pixels && geWritePNG(fullPath, width, height, pixels.get(), true);
}

} // namespace ge
