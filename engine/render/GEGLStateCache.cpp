#include "render/GEGLStateCache.h"

#include "render/GEMatrixStack.h"

#include <GLES2/gl2ext.h>
#include <SDL.h>

#include <cstring>

namespace ge {

unsigned long g_numberOfDraws = 0;

namespace {

// "Unknown": no real name or enum has all bits set, so the next call always reaches GL.
constexpr GLuint kUnknownName = ~0u;
constexpr GLenum kUnknownEnum = ~0u;
constexpr int kTextureUnits = 16;
constexpr int kTrackedAttribs = 3;

// A cached on/off switch; Unknown forces the next call to reach GL.
enum class Switch { Unknown, Off, On };

struct VertexArrayFunctions {
    bool loaded = false;
    bool available = false;
    bool allowed = true;
    PFNGLGENVERTEXARRAYSOESPROC gen = nullptr;
    PFNGLBINDVERTEXARRAYOESPROC bind = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC del = nullptr;
};

struct StateCache {
    GLuint program = kUnknownName;
    GLenum blendSrc = kUnknownEnum;
    GLenum blendDst = kUnknownEnum;
    GLuint textures[kTextureUnits];
    int activeUnit = 0;
    Switch blending = Switch::Unknown;
    Switch attribs[kTrackedAttribs] = {Switch::Unknown, Switch::Unknown, Switch::Unknown};
    GLuint arrayBuffer = kUnknownName;
    GLuint vertexArray = kUnknownName;
    VertexArrayFunctions vao;

    StateCache() { forget(); }

    // Forgets every cached GL value. The extension functions belong to the context, so they are looked
    // up again too; the allowed switch is a setting and stays.
    void forget() {
        program = kUnknownName;
        blendSrc = blendDst = kUnknownEnum;
        for (GLuint& t : textures) {
            t = kUnknownName;
        }
        activeUnit = 0;
        blending = Switch::Unknown;
        for (Switch& a : attribs) {
            a = Switch::Unknown;
        }
        arrayBuffer = kUnknownName;
        vertexArray = kUnknownName;
        bool allowed = vao.allowed;
        vao = VertexArrayFunctions();
        vao.allowed = allowed;
    }
};

StateCache& cache() {
    static StateCache c;
    return c;
}

bool hasExtension(const char* name) {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions) {
        return false;
    }
    size_t length = std::strlen(name);
    // Whole names only: the list is separated by blanks.
    for (const char* p = std::strstr(extensions, name); p; p = std::strstr(p + 1, name)) {
        bool starts = p == extensions || p[-1] == ' ';
        bool ends = p[length] == '\0' || p[length] == ' ';
        if (starts && ends) {
            return true;
        }
    }
    return false;
}

VertexArrayFunctions& vertexArrays() {
    VertexArrayFunctions& v = cache().vao;
    // Without a current context there is no extension string; the lookup is tried again later.
    if (!v.loaded && glGetString(GL_EXTENSIONS)) {
        v.loaded = true;
        if (hasExtension("GL_OES_vertex_array_object")) {
            v.gen = reinterpret_cast<PFNGLGENVERTEXARRAYSOESPROC>(SDL_GL_GetProcAddress("glGenVertexArraysOES"));
            v.bind = reinterpret_cast<PFNGLBINDVERTEXARRAYOESPROC>(SDL_GL_GetProcAddress("glBindVertexArrayOES"));
            v.del = reinterpret_cast<PFNGLDELETEVERTEXARRAYSOESPROC>(SDL_GL_GetProcAddress("glDeleteVertexArraysOES"));
            v.available = v.gen && v.bind && v.del;
        }
    }
    return v;
}

// The name GL reports as bound for a binding query.
GLuint boundName(GLenum query) {
    GLint name = 0;
    glGetIntegerv(query, &name);
    return static_cast<GLuint>(name);
}

} // namespace

void geGLInvalidateStateCache() {
    kmGLFreeAll();
    cache().forget();
}

void geGLUseProgram(GLuint program) {
    StateCache& c = cache();
    if (program != c.program) {
        c.program = program;
        glUseProgram(program);
    }
}

void geGLDeleteProgram(GLuint program) {
    StateCache& c = cache();
    if (program == c.program) {
        c.program = kUnknownName;
    }
    glDeleteProgram(program);
}

void geGLBlendFunc(GLenum sfactor, GLenum dfactor) {
    StateCache& c = cache();
    if (sfactor != c.blendSrc || dfactor != c.blendDst) {
        c.blendSrc = sfactor;
        c.blendDst = dfactor;
        glBlendFunc(sfactor, dfactor);
    }
}

void geGLBindTexture2D(GLuint texture) {
    StateCache& c = cache();
    if (texture != c.textures[c.activeUnit]) {
        c.textures[c.activeUnit] = texture;
        glBindTexture(GL_TEXTURE_2D, texture);
    }
}

void geGLDeleteTexture(GLuint texture) {
    StateCache& c = cache();
    // GL unbinds a deleted texture from every unit it was bound to.
    for (GLuint& t : c.textures) {
        if (t == texture) {
            t = kUnknownName;
        }
    }
    glDeleteTextures(1, &texture);
}

void geGLEnable(int flags) {
    StateCache& c = cache();
    Switch wanted = (flags & GE_GL_BLEND) ? Switch::On : Switch::Off;
    if (wanted != c.blending) {
        c.blending = wanted;
        if (wanted == Switch::On) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
    }
}

void geGLEnableVertexAttribs(unsigned int flags) {
    StateCache& c = cache();
    for (int index = 0; index < kTrackedAttribs; ++index) {
        Switch wanted = (flags & (1u << index)) ? Switch::On : Switch::Off;
        if (wanted != c.attribs[index]) {
            c.attribs[index] = wanted;
            if (wanted == Switch::On) {
                glEnableVertexAttribArray(index);
            } else {
                glDisableVertexAttribArray(index);
            }
        }
    }
}

void geGLBindBuffer(GLenum target, GLuint buffer) {
    StateCache& c = cache();
    if (target == GL_ARRAY_BUFFER) {
        if (buffer == c.arrayBuffer) {
            return;
        }
        c.arrayBuffer = buffer;
    }
    glBindBuffer(target, buffer);
}

void geGLDeleteBuffer(GLuint buffer) {
    StateCache& c = cache();
    if (buffer == c.arrayBuffer) {
        c.arrayBuffer = kUnknownName;
    }
    glDeleteBuffers(1, &buffer);
}

GLuint geGLFramebufferBinding() {
    return boundName(GL_FRAMEBUFFER_BINDING);
}

void geGLBindFramebuffer(GLuint framebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void geGLDeleteFramebuffer(GLuint framebuffer) {
    glDeleteFramebuffers(1, &framebuffer);
}

GLuint geGLRenderbufferBinding() {
    return boundName(GL_RENDERBUFFER_BINDING);
}

void geGLBindRenderbuffer(GLuint renderbuffer) {
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
}

void geGLDeleteRenderbuffer(GLuint renderbuffer) {
    glDeleteRenderbuffers(1, &renderbuffer);
}

bool geGLVertexArraysSupported() {
    VertexArrayFunctions& v = vertexArrays();
    return v.allowed && v.available;
}

void geGLSetVertexArraysAllowed(bool allowed) {
    cache().vao.allowed = allowed;
}

GLuint geGLGenVertexArray() {
    if (!geGLVertexArraysSupported()) {
        return 0;
    }
    GLuint vao = 0;
    cache().vao.gen(1, &vao);
    return vao;
}

void geGLBindVertexArray(GLuint vao) {
    if (!geGLVertexArraysSupported()) {
        return;
    }
    StateCache& c = cache();
    if (vao == c.vertexArray) {
        return;
    }
    c.vertexArray = vao;
    c.vao.bind(vao);
    // The enabled attribute arrays are state of the vertex-array object, so they are unknown now.
    for (Switch& a : c.attribs) {
        a = Switch::Unknown;
    }
}

void geGLDeleteVertexArray(GLuint vao) {
    if (!geGLVertexArraysSupported() || vao == 0) {
        return;
    }
    StateCache& c = cache();
    if (vao == c.vertexArray) {
        // GL falls back to the default vertex-array object, whose attribute arrays the cache no longer knows.
        c.vertexArray = kUnknownName;
        for (Switch& a : c.attribs) {
            a = Switch::Unknown;
        }
    }
    c.vao.del(1, &vao);
}

void geGLEnableClientVertexAttribs(unsigned int flags) {
    geGLBindVertexArray(0);
    geGLBindBuffer(GL_ARRAY_BUFFER, 0);
    geGLEnableVertexAttribs(flags);
}

void geClearGLErrors() {
    // Bounded: a lost context may keep reporting an error.
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

void geSetProjectionMatrixDirty() {}

} // namespace ge
