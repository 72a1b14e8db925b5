/*
 * Turns each shape into a flat array of x, y pairs and sends it through drawVertices, which
 * prepares the shared program, uploads the colour and issues one draw call. Lines and curves read
 * the stored draw colour, while filled shapes pass their own. The program and its colour location
 * live in one DrawState, filled by the first primitive and emptied by geDrawFree.
 */
#include "render/GEDrawingPrimitives.h"

#include "base/GELog.h"
#include "render/GEGLProgram.h"
#include "render/GEGLStateCache.h"
#include "render/GEShaderCache.h"

#include <vector>

namespace ge {

namespace {

// Far beyond any visible smoothness; a wild count must not become a wild allocation.
constexpr unsigned int kMaxBezierSegments = 65536;

struct DrawState {
    GEGLProgram* program = nullptr; // retained
    GLint colorLocation = -1;
    geColor4F color = {1.0f, 1.0f, 1.0f, 1.0f};
};

// The function-local static is built on the first call, so it does not depend on the
// initialisation order of other files.
DrawState& state() {
    static DrawState s;
    return s;
}

// The program, ready to draw with the current matrices; fetched on first use and held until
// geDrawFree. Null when there is no such program.
GEGLProgram* prepareProgram() {
    DrawState& s = state();
    if (!s.program) {
        s.program = GEShaderCache::sharedShaderCache()->programForKey(kGEShader_Position_uColor);
        if (!s.program) {
            GELog("Drawing primitives: no \"%s\" program", kGEShader_Position_uColor);
            return nullptr;
        }
        // This reference keeps the program alive even if the shader cache lets go of it;
        // geDrawFree gives it back.
        s.program->retain();
        s.colorLocation = s.program->getUniformLocationForName(kGEUniformColor);
    }
    // Repeated for each primitive, because another program may have become current and the matrix
    // stacks may have changed since the last one.
    s.program->use();
    s.program->setUniformsForBuiltins();
    return s.program;
}

// Draws client-side 2-float vertices in one colour.
void drawVertices(GLenum mode, const GLfloat* vertices, GLsizei count, const geColor4F& color) {
    GEGLProgram* program = prepareProgram();
    if (!program) {
        return;
    }
    // Reads four floats starting at r, so the colour's components must lie next to each other in
    // r, g, b, a order.
    program->setUniformLocationWith4fv(state().colorLocation, &color.r, 1);
    geGLEnableClientVertexAttribs(kGEVertexAttribFlagPosition);
    // The pointer is taken as client memory, which requires that no buffer be bound to
    // GL_ARRAY_BUFFER. The vertices need to live until glDrawArrays returns.
    glVertexAttribPointer(kGEVertexAttribPosition, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glDrawArrays(mode, 0, count);
    g_numberOfDraws++;
}

} // namespace

void geDrawColor4F(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    state().color = {r, g, b, a};
}

void geDrawColor4B(GLubyte r, GLubyte g, GLubyte b, GLubyte a) {
    geDrawColor4F(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

geColor4F geDrawGetColor() {
    return state().color;
}

void geDrawLine(const GEPoint& origin, const GEPoint& destination) {
    const GLfloat vertices[4] = {origin.x, origin.y, destination.x, destination.y};
    drawVertices(GL_LINES, vertices, 2, state().color);
}

void geDrawSolidRect(const GEPoint& origin, const GEPoint& destination, const geColor4F& color) {
    // The corners run around the perimeter so that the fan fills the rectangle: (0, 0) and (4, 2)
    // give (0, 0), (4, 0), (4, 2), (0, 2).
    const GEPoint corners[4] = {origin, GEPoint(destination.x, origin.y), destination,
                                GEPoint(origin.x, destination.y)};
    geDrawSolidPoly(corners, 4, color);
}

void geDrawSolidPoly(const GEPoint* points, unsigned int count, const geColor4F& color) {
    if (!points || count < 3) {
        return;
    }
    std::vector<GLfloat> vertices(static_cast<size_t>(count) * 2);
    for (unsigned int i = 0; i < count; ++i) {
        vertices[2 * i] = points[i].x;
        vertices[2 * i + 1] = points[i].y;
    }
    drawVertices(GL_TRIANGLE_FAN, vertices.data(), static_cast<GLsizei>(count), color);
}

void geDrawCubicBezier(const GEPoint& origin, const GEPoint& control1, const GEPoint& control2,
                       const GEPoint& destination, unsigned int segments) {
    if (segments < 1) {
        return;
    }
    if (segments > kMaxBezierSegments) {
        GELog("geDrawCubicBezier: %u segments is more than %u; nothing drawn", segments, kMaxBezierSegments);
        return;
    }
    // One more point than segments, each with two floats: 4 segments need 5 points, or 10 floats.
    std::vector<GLfloat> vertices((static_cast<size_t>(segments) + 1) * 2);
    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        const float u = 1.0f - t;
        // The four weights sum to 1. At t = 0.5 they are 0.125, 0.375, 0.375 and 0.125, so x
        // values 0, 0, 8, 8 give 4.
        const float a = u * u * u;
        const float b = 3.0f * u * u * t;
        const float c = 3.0f * u * t * t;
        const float d = t * t * t;
        vertices[2 * i] = a * origin.x + b * control1.x + c * control2.x + d * destination.x;
        vertices[2 * i + 1] = a * origin.y + b * control1.y + c * control2.y + d * destination.y;
        t += 1.0f / static_cast<float>(segments);
    }
    // The end point is copied instead of computed, since the repeated additions to t can round to
    // slightly off 1.
    vertices[2 * segments] = destination.x;
    vertices[2 * segments + 1] = destination.y;
    drawVertices(GL_LINE_STRIP, vertices.data(), static_cast<GLsizei>(segments + 1), state().color);
}

void geDrawFree() {
    // The draw colour survives; a second call finds no program and changes nothing.
    DrawState& s = state();
    if (s.program) {
        s.program->release();
        s.program = nullptr;
    }
    s.colorLocation = -1;
}

} // namespace ge
