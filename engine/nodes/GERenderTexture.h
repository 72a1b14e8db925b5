#pragma once
// GERenderTexture: a node that owns an offscreen framebuffer whose colour target is a texture. Between
// begin() and end() whatever is visited is drawn into the texture instead of the current target (the
// window or an enclosing render texture); the node shows the texture through a child sprite, and
// newGEImage() reads it back. The node owns its framebuffer, its optional depth renderbuffer and a
// reference to its texture; it retains its sprite. create() returns an autoreleased node, null when the
// framebuffer cannot be made.

#include "nodes/GENode.h"
#include "render/GETexture2D.h"

#include <GLES2/gl2.h>

#include <memory>

namespace ge {

class GEImage;
class GESprite;

class GERenderTexture : public GENode {
public:
    GERenderTexture();
    ~GERenderTexture() override;
    GERenderTexture(const GERenderTexture&) = delete;
    GERenderTexture& operator=(const GERenderTexture&) = delete;

    // width × height points (times the content scale factor in pixels), without depth buffer.
    static GERenderTexture* create(int width, int height, GETexture2DPixelFormat format);
    static GERenderTexture* create(int width, int height);

    // A zero-filled texture of width × height points in `format`, attached to a new framebuffer, with a
    // depth (and, for GL_DEPTH24_STENCIL8_OES, stencil) renderbuffer when `depthStencilFormat` is not 0.
    // False (logged) for a size of 0 or above the GL's texture limit, a failed allocation, or a
    // framebuffer GL does not accept as complete (formats that cannot be drawn into). The framebuffer
    // bindings found on entry are restored.
    bool initWithWidthAndHeight(int width, int height, GETexture2DPixelFormat format, GLuint depthStencilFormat);

    // Redirects drawing into the texture: the model-view matrix is pushed and scaled so that a point
    // of the window (or of the enclosing render texture's texture) lands on the same pixel of this
    // texture, the viewport covers the texture and the framebuffer is bound. The texture keeps its
    // previous contents. Render textures nest: each end() returns to the target before its begin().
    void begin();
    // begin(), then the texture (and depth buffer) cleared to the colour.
    void beginWithClear(float r, float g, float b, float a);
    // Restores the framebuffer binding, viewport and model-view matrix found by begin(). An end()
    // without its begin(), or out of nesting order, is logged and ignored.
    void end();
    // Clears the texture to the colour outside a begin/end pair.
    void clear(float r, float g, float b, float a);
    // True between begin() and end().
    bool isDrawing() const { return m_drawing; }

    // The texture's content as a new image owned by the caller (release it), rows from the top, RGBA as
    // drawn (premultiplied where the drawing was). Null (logged) when the pixels cannot be allocated.
    GEImage* newGEImage();
    // Writes the texture's content as a PNG file. A relative path is taken inside the writable folder.
    // False (logged) when the pixels cannot be read or the file cannot be written.
    bool saveToFile(const char* path);

    // The child that shows the texture (flipped upright: the framebuffer's rows run bottom-up).
    // setSprite only exchanges the retained reference; the caller places the sprite in the tree.
    virtual GESprite* getSprite() const { return m_sprite; }
    virtual void setSprite(GESprite* sprite);
    GETexture2D* getTexture() const { return m_texture; }
    GETexture2DPixelFormat getPixelFormat() const { return m_pixelFormat; }
    GLuint getFramebuffer() const { return m_framebuffer; }

private:
    // The texture's content, RGBA rows bottom-up, `*width` × `*height` pixels; null (logged) when the
    // buffer cannot be allocated.
    std::unique_ptr<unsigned char[]> readPixels(int* width, int* height);
    void releaseGLObjects();

    GESprite* m_sprite = nullptr;
    GLuint m_framebuffer = 0;
    GLuint m_depthRenderbuffer = 0;
    GLuint m_previousFramebuffer = 0;
    GETexture2D* m_texture = nullptr;
    // Only on GPUs that want a cleared attachment at the start of each pass ("GL_QCOM" extensions).
    GETexture2D* m_textureCopy = nullptr;
    GETexture2DPixelFormat m_pixelFormat = kGETexture2DPixelFormat_RGBA8888;
    // State found by begin() and restored by end().
    bool m_drawing = false;
    GLint m_previousViewport[4] = {0, 0, 0, 0};
    GERenderTexture* m_enclosing = nullptr;
};

} // namespace ge
