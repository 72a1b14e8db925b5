#pragma once
// Plain colour and blend values shared by everything that draws: colours as three or four bytes or
// four floats, and the source/destination factor pair of a blend function. Values, no ownership.

#include <GLES2/gl2.h>

namespace ge {

// A colour of three bytes.
struct geColor3B {
    GLubyte r;
    GLubyte g;
    GLubyte b;
};

// A colour with alpha, four bytes.
struct geColor4B {
    GLubyte r;
    GLubyte g;
    GLubyte b;
    GLubyte a;
};

// A colour with alpha, four floats in 0..1.
struct geColor4F {
    GLfloat r;
    GLfloat g;
    GLfloat b;
    GLfloat a;
};

// A vertex position.
struct geVertex3F {
    GLfloat x;
    GLfloat y;
    GLfloat z;
};

// Texture coordinates.
struct geTex2F {
    GLfloat u;
    GLfloat v;
};

// One vertex of a textured, coloured quad: 24 bytes, position at 0, colour at 12, coordinates at 16.
struct geV3F_C4B_T2F {
    geVertex3F vertices;
    geColor4B colors;
    geTex2F texCoords;
};

// A textured, coloured quad: 96 bytes, the unit of texture atlases and particle quads.
struct geV3F_C4B_T2F_Quad {
    geV3F_C4B_T2F tl;
    geV3F_C4B_T2F bl;
    geV3F_C4B_T2F tr;
    geV3F_C4B_T2F br;
};

// The factors of glBlendFunc.
struct geBlendFunc {
    GLenum src;
    GLenum dst;
};

inline bool operator==(const geColor3B& x, const geColor3B& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b;
}
inline bool operator==(const geBlendFunc& x, const geBlendFunc& y) {
    return x.src == y.src && x.dst == y.dst;
}

} // namespace ge
