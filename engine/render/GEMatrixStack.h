#pragma once
// The GL-style matrix state of the engine: model-view, projection and texture stacks of 4 x 4 matrices,
// operated on through the current stack. Process-wide, main thread only. The stacks build themselves on
// first use (each with one identity matrix) and are freed by kmGLFreeAll.

#include "render/GEMatrixMath.h"

namespace ge {

// Stack names, with GL's numbers.
enum : unsigned int {
    KM_GL_MODELVIEW = 0x1700,
    KM_GL_PROJECTION = 0x1701,
    KM_GL_TEXTURE = 0x1702,
};

// Makes the named stack current; another value changes nothing.
void kmGLMatrixMode(unsigned int mode);
// Pushes a copy of the current top.
void kmGLPushMatrix();
// Removes the current top. The last matrix of a stack is never removed: that pop is refused, logged,
// and returns false.
bool kmGLPopMatrix();
void kmGLLoadIdentity();
void kmGLLoadMatrix(const kmMat4* in);
// top = top x in.
void kmGLMultMatrix(const kmMat4* in);
// top = top x translation(x, y, z).
void kmGLTranslatef(float x, float y, float z);
// Copies the top of the named stack into out; another mode leaves out untouched.
void kmGLGetMatrix(unsigned int mode, kmMat4* out);
// Number of matrices on the named stack (at least 1), or -1 for an unknown mode.
int kmGLGetStackDepth(unsigned int mode);
// Frees the three stacks; the next operation builds them again from scratch.
void kmGLFreeAll();

} // namespace ge
