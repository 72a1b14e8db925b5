#pragma once
// Plain colour, blend and vertex values shared by everything that draws: colours as three or four bytes
// or four floats, the source/destination factor pair of a blend function, and the textured, coloured
// vertex and quad that sprites, atlases and particles upload. Values, no ownership.

#include <GLES2/gl2.h>

#include <initializer_list>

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

// The factors of glBlendFunc.
struct geBlendFunc {
    GLenum src;
    GLenum dst;
};

// A vertex position in 2-D or 3-D.
struct geVertex2F {
    GLfloat x;
    GLfloat y;
};

struct geVertex3F {
    GLfloat x;
    GLfloat y;
    GLfloat z;
};

// Texture coordinates; v = 0 is the top row of the image.
struct geTex2F {
    GLfloat u;
    GLfloat v;
};

// One vertex as the GPU reads it: position at byte 0, colour at byte 12, texture coordinates at byte 16.
struct geV3F_C4B_T2F {
    geVertex3F vertices;
    geColor4B colors;
    geTex2F texCoords;
};

// Four vertices of one textured rectangle, in the order top-left, bottom-left, top-right, bottom-right
// (a triangle strip, or two triangles through the atlases' index pattern).
struct geV3F_C4B_T2F_Quad {
    geV3F_C4B_T2F tl;
    geV3F_C4B_T2F bl;
    geV3F_C4B_T2F tr;
    geV3F_C4B_T2F br;
};

// A vertex of 2-D geometry built on the CPU (progress timers): position at byte 0, colour at byte 8,
// texture coordinates at byte 12.
struct geV2F_C4B_T2F {
    geVertex2F vertices;
    geColor4B colors;
    geTex2F texCoords;
};

// Whether every corner of `quad` is white and fully opaque: the colours then multiply the texels by one,
// and a program that leaves them out draws the same pixels.
inline bool geQuadIsUntinted(const geV3F_C4B_T2F_Quad& quad) {
    for (const geColor4B* c : {&quad.tl.colors, &quad.bl.colors, &quad.tr.colors, &quad.br.colors}) {
        if (c->r != 255 || c->g != 255 || c->b != 255 || c->a != 255) {
            return false;
        }
    }
    return true;
}

static_assert(sizeof(geV2F_C4B_T2F) == 20, "2-D vertices are read by the GPU with a stride of 20 bytes");
static_assert(sizeof(geV3F_C4B_T2F) == 24, "vertex layout is read by the GPU with a stride of 24 bytes");
static_assert(sizeof(geV3F_C4B_T2F_Quad) == 96, "quads are uploaded as 96-byte blocks");

inline bool operator==(const geColor3B& x, const geColor3B& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b;
}
inline bool operator==(const geBlendFunc& x, const geBlendFunc& y) {
    return x.src == y.src && x.dst == y.dst;
}

} // namespace ge
