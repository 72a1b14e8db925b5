#include "TextureTestSupport.h"

#include "render/GEGLProgram.h"
#include "render/GEGLStateCache.h"
#include "render/GEMatrixStack.h"
#include "render/GETexture2D.h"

namespace texturetest {

void drawTexture(ge::GETexture2D* texture, int x, int y) {
    using namespace ge;
    kmMat4 ortho;
    kmMat4OrthographicProjection(&ortho, 0, testsupport::GLTestFixture::kWidth, 0, testsupport::GLTestFixture::kHeight,
                                 -1024, 1024);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadMatrix(&ortho);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();

    geGLEnable(0);
    texture->setAliasTexParameters();
    GEGLProgram* program = texture->getShaderProgram();
    program->use();
    program->setUniformsForBuiltins();
    geGLBindTexture2D(texture->getName());
    const float left = static_cast<float>(x);
    const float bottom = static_cast<float>(y);
    const float right = left + static_cast<float>(texture->getPixelsWide());
    const float top = bottom + static_cast<float>(texture->getPixelsHigh());
    const float s = texture->getMaxS();
    const float t = texture->getMaxT();
    const float positions[] = {left, bottom, right, bottom, left, top, right, top};
    const float texCoords[] = {0, 0, s, 0, 0, t, s, t};
    geGLEnableClientVertexAttribs(kGEVertexAttribFlagPosition | kGEVertexAttribFlagTexCoords);
    glVertexAttribPointer(kGEVertexAttribPosition, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(kGEVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    geGLEnableVertexAttribs(kGEVertexAttribFlagNone);
}

std::vector<testsupport::RGBA> readTexture(GLuint name, int width, int height) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    std::vector<testsupport::RGBA> pixels;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        pixels.resize(static_cast<size_t>(width) * height);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

namespace {
void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>(v >> (8 * i)));
    }
}
} // namespace

std::string pvrFileWithLength(uint32_t width, uint32_t height, uint32_t pixelType, uint32_t dataLength,
                              const std::string& levels) {
    std::string out;
    put32(out, 52);         // header length
    put32(out, height);     // height
    put32(out, width);      // width
    put32(out, 0);          // mipmap count (not read)
    put32(out, pixelType);  // flags: the low byte is the pixel type
    put32(out, dataLength); // bytes of level data
    put32(out, 32);         // bits per pixel (not read)
    put32(out, 0xFF000000); // red mask
    put32(out, 0x00FF0000); // green mask
    put32(out, 0x0000FF00); // blue mask
    put32(out, 0);          // alpha mask: filled in by pvrFile
    put32(out, 0x21525650); // "PVR!"
    put32(out, 1);          // surface count
    return out + levels;
}

std::string pvrFile(uint32_t width, uint32_t height, uint32_t pixelType, const std::string& levels,
                    uint32_t alphaMask) {
    std::string out = pvrFileWithLength(width, height, pixelType, static_cast<uint32_t>(levels.size()), levels);
    for (int i = 0; i < 4; ++i) {
        out[40 + i] = static_cast<char>(alphaMask >> (8 * i));
    }
    return out;
}

} // namespace texturetest
