#pragma once
// The engine's one door to repeated GL state: current program, blend function, bound textures, buffers
// and vertex-array objects, blending on or off, and the enabled vertex-attribute arrays. Each call compares
// with the cached value and reaches GL only on a change. Process-wide state, main thread only; it holds no
// GL objects of its own (callers own the names they bind and delete). Beside it, the one helper that drops
// stale GL errors.

#include <GLES2/gl2.h>

namespace ge {

// Fixed vertex-attribute indices, bound before linking in every program.
enum {
    kGEVertexAttribPosition = 0,  // "a_position"
    kGEVertexAttribColor = 1,     // "a_color"
    kGEVertexAttribTexCoords = 2, // "a_texCoord"
};

// Flag bits of geGLEnableVertexAttribs.
enum {
    kGEVertexAttribFlagNone = 0,
    kGEVertexAttribFlagPosition = 1 << 0,
    kGEVertexAttribFlagColor = 1 << 1,
    kGEVertexAttribFlagTexCoords = 1 << 2,
    kGEVertexAttribFlagPosColorTex =
        kGEVertexAttribFlagPosition | kGEVertexAttribFlagColor | kGEVertexAttribFlagTexCoords,
};

// Server-state flags of geGLEnable: only blending is tracked.
enum {
    GE_GL_BLEND = 1 << 3,
};

// Draw calls since the director's statistics were last drawn; every draw call of the renderers adds one.
extern unsigned long g_numberOfDraws;

// Forgets every cached value (so the next call of each kind reaches GL again) and frees the matrix
// stacks. Called when the director is purged and whenever another context becomes current.
void geGLInvalidateStateCache();

void geGLUseProgram(GLuint program);
// Deletes a program; when it is the current one, the next geGLUseProgram reaches GL.
void geGLDeleteProgram(GLuint program);

void geGLBlendFunc(GLenum sfactor, GLenum dfactor);

// Binds a 2-D texture on the active unit (always unit 0 in this engine).
void geGLBindTexture2D(GLuint texture);
// Deletes one texture; when it is the cached binding, the next bind of that name reaches GL.
void geGLDeleteTexture(GLuint texture);

// Enables or disables blending according to the GE_GL_BLEND bit of `flags`.
void geGLEnable(int flags);

// Enables exactly the attribute arrays named by the kGEVertexAttribFlag bits, disables the others.
void geGLEnableVertexAttribs(unsigned int flags);

// Binds a buffer. GL_ARRAY_BUFFER bindings are cached; GL_ELEMENT_ARRAY_BUFFER belongs to the bound
// vertex-array object, so that binding always reaches GL.
void geGLBindBuffer(GLenum target, GLuint buffer);
// Deletes one buffer; a cached binding of it is forgotten (GL unbinds a deleted buffer).
void geGLDeleteBuffer(GLuint buffer);

// Framebuffers and renderbuffers (render textures). Their bindings are not cached: they change a few
// times a frame at most, and the window's own framebuffer is bound by code outside the engine, so the
// current binding is always read from GL.
GLuint geGLFramebufferBinding();
void geGLBindFramebuffer(GLuint framebuffer);
void geGLDeleteFramebuffer(GLuint framebuffer);
GLuint geGLRenderbufferBinding();
void geGLBindRenderbuffer(GLuint renderbuffer);
void geGLDeleteRenderbuffer(GLuint renderbuffer);

// Vertex-array objects through GL_OES_vertex_array_object, loaded with SDL_GL_GetProcAddress from the
// current context on first use. When the extension is absent (or switched off), geGLGenVertexArray gives
// 0, bind and delete do nothing, and callers take the plain path: bind buffers and set attribute
// pointers before each draw.
bool geGLVertexArraysSupported();
// Tests and drivers with broken VAOs: false makes geGLVertexArraysSupported() report false from now on.
void geGLSetVertexArraysAllowed(bool allowed);
GLuint geGLGenVertexArray();
void geGLBindVertexArray(GLuint vao);
void geGLDeleteVertexArray(GLuint vao);

// Prepares a draw from vertex data in client memory: the default vertex-array object and no array buffer
// bound, then exactly the attribute arrays of `flags` enabled. Enabled arrays are state of the bound
// vertex-array object, so they are set only after the switch to the default one.
void geGLEnableClientVertexAttribs(unsigned int flags);

// Drops every pending GL error, so that the next glGetError reports only what follows (a query the
// implementation rejects, or an error left by earlier code).
void geClearGLErrors();

// Called by the projection and grid code when the projection changes; nothing is cached for it.
void geSetProjectionMatrixDirty();

} // namespace ge
