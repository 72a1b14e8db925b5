/*
 * Cuts a sprite's quad down to the part that a percentage leaves visible and draws it from a
 * vertex list of its own. Shapes are worked out in the sprite's unit square; vertexAt() turns each
 * point into a position and a texture coordinate, and updateColor() then fills in the colour. A
 * changed percentage rebuilds the list at once, a new sprite, type or direction only empties it,
 * and a new midpoint or bar rate waits for the next updateProgress(). draw() shows nothing while
 * the list is empty.
 */
#include "nodes/GEProgressTimer.h"

#include "base/GELog.h"
#include "nodes/GEDirector.h"
#include "nodes/GESprite.h"
#include "render/GEGLProgram.h"
#include "render/GEGLStateCache.h"
#include "render/GEShaderCache.h"
#include "render/GETexture2D.h"

#include <cfloat>
#include <cstddef>
#include <utility>

namespace ge {

namespace {

constexpr float kTwoPi = 6.2831855f;

// The corners of the unit square, two bits each (x then y), clockwise from the top right: (1, 1),
// (1, 0), (0, 0), (0, 1). Read backwards they run counter-clockwise from the top left.
constexpr unsigned int kCornerBits = 0x4B;

float bit(unsigned int pattern, int n) {
    return static_cast<float>((pattern >> n) & 1u);
}

// A bar side that sticks out of 0..1 is moved back inside, keeping its length where it fits.
void pushInsideUnitRange(float& min, float& max) {
    // A side from -0.2 to 0.2 becomes 0 to 0.4, and one from 0.9 to 1.3 becomes 0.6 to 1. This is
    // how a midpoint on an edge makes a bar grow away from that edge.
    if (min < 0.0f) {
        max += -min;
        min = 0.0f;
    }
    if (max > 1.0f) {
        min -= max - 1.0f;
        max = 1.0f;
    }
}

} // namespace

GEProgressTimer::GEProgressTimer() = default;

GEProgressTimer::~GEProgressTimer() {
    if (m_sprite) {
        m_sprite->release();
    }
}

GEProgressTimer* GEProgressTimer::create(GESprite* sprite) {
    GEProgressTimer* timer = new GEProgressTimer();
    return finishCreate(timer, timer->initWithSprite(sprite));
}

bool GEProgressTimer::initWithSprite(GESprite* sprite) {
    if (!sprite) {
        GELog("GEProgressTimer: no sprite to show");
        return false;
    }
    m_percentage = 0.0f;
    // Needed although setSprite() clears too: that call returns early when a repeated init passes
    // the sprite already held.
    m_vertexData.clear();
    setAnchorPoint(GEPoint(0.5f, 0.5f));
    m_type = kGEProgressTimerTypeRadial;
    m_reverseDirection = false;
    setMidpoint(GEPoint(0.5f, 0.5f));
    setBarChangeRate(GEPoint(1.0f, 1.0f));
    setSprite(sprite);
    setShaderProgram(GEShaderCache::sharedShaderCache()->programForKey(kGEShader_PositionTextureColor));
    return true;
}

// Properties ----------------------------------------------------------------------------------------

void GEProgressTimer::setPercentage(float percentage) {
    // The value is compared before it is clamped, so 150 at a stored 100 rebuilds again, while an
    // equal value does nothing. A caller that has emptied the list through setType(),
    // setReverseProgress() or setSprite() and keeps the percentage has to call updateProgress()
    // itself.
    if (percentage != m_percentage) {
        m_percentage = clampf(percentage, 0.0f, 100.0f);
        updateProgress();
    }
}

void GEProgressTimer::setSprite(GESprite* sprite) {
    if (!sprite) {
        GELog("GEProgressTimer::setSprite: a timer needs a sprite");
        return;
    }
    if (sprite == m_sprite) {
        return;
    }
    // Retained before the old sprite is released, in case that release would drop the last other
    // reference to the new one.
    sprite->retain();
    if (m_sprite) {
        m_sprite->release();
    }
    m_sprite = sprite;
    setContentSize(sprite->getContentSize());
    m_vertexData.clear();
}

void GEProgressTimer::setType(GEProgressTimerType type) {
    if (type != kGEProgressTimerTypeRadial && type != kGEProgressTimerTypeBar) {
        GELog("GEProgressTimer::setType: unknown type %d", static_cast<int>(type));
        return;
    }
    if (type != m_type) {
        // draw() chooses fan or strip from m_type, so vertices built for the other shape must not
        // outlive the change.
        m_vertexData.clear();
        m_type = type;
    }
}

void GEProgressTimer::setReverseProgress(bool reverse) {
    if (reverse != m_reverseDirection) {
        m_vertexData.clear();
        m_reverseDirection = reverse;
    }
}

void GEProgressTimer::setMidpoint(const GEPoint& midpoint) {
    // Later steps rely on a midpoint inside the unit square, for the ray that must leave it and
    // for the bar sides. The vertices stay as they are until the next update.
    m_midpoint = ptClamp(midpoint, GEPointZero, GEPoint(1.0f, 1.0f));
}

// Colour --------------------------------------------------------------------------------------------

void GEProgressTimer::setColor(const geColor3B& color) {
    // The sprite goes first because updateColor() copies from its quad. A colour set directly on
    // the sprite reaches the vertices only when updateColor() runs again.
    if (m_sprite) {
        m_sprite->setColor(color);
    }
    updateColor();
}

const geColor3B& GEProgressTimer::getColor() const {
    // Static, so that the reference returned without a sprite stays valid after the call.
    static const geColor3B kWhite = {255, 255, 255};
    return m_sprite ? m_sprite->getColor() : kWhite;
}

GLubyte GEProgressTimer::getOpacity() const {
    return m_sprite ? m_sprite->getOpacity() : 255;
}

void GEProgressTimer::setOpacity(GLubyte opacity) {
    if (m_sprite) {
        m_sprite->setOpacity(opacity);
    }
    updateColor();
}

void GEProgressTimer::updateColor() {
    if (!m_sprite) {
        return;
    }
    const geColor4B color = m_sprite->getQuad().tl.colors;
    for (geV2F_C4B_T2F& vertex : m_vertexData) {
        vertex.colors = color;
    }
}

// Geometry ------------------------------------------------------------------------------------------

geTex2F GEProgressTimer::textureCoordFromAlphaPoint(GEPoint alpha) const {
    if (!m_sprite) {
        return geTex2F{0.0f, 0.0f};
    }
    const geV3F_C4B_T2F_Quad& quad = m_sprite->getQuad();
    const geTex2F min = quad.bl.texCoords;
    const geTex2F max = quad.tr.texCoords;
    // A region stored rotated runs its x axis down the image.
    if (m_sprite->isTextureRectRotated()) {
        // The point is a by-value copy, so the swap does not reach the caller, whose unswapped
        // point also gives the position.
        std::swap(alpha.x, alpha.y);
    }
    // A linear blend of the bottom-left and top-right corners: with u from 0.2 to 0.6, alpha.x
    // 0.25 gives 0.15 + 0.15 = 0.3.
    return geTex2F{min.u * (1.0f - alpha.x) + max.u * alpha.x, min.v * (1.0f - alpha.y) + max.v * alpha.y};
}

geVertex2F GEProgressTimer::vertexFromAlphaPoint(const GEPoint& alpha) const {
    if (!m_sprite) {
        return geVertex2F{0.0f, 0.0f};
    }
    const geV3F_C4B_T2F_Quad& quad = m_sprite->getQuad();
    const geVertex3F min = quad.bl.vertices;
    const geVertex3F max = quad.tr.vertices;
    // No swap for a rotated region here: rotation concerns where the region lies in the texture,
    // not where the sprite's corners are. With x from 0 to 80, alpha.x 0.25 gives 20.
    return geVertex2F{min.x * (1.0f - alpha.x) + max.x * alpha.x, min.y * (1.0f - alpha.y) + max.y * alpha.y};
}

geV2F_C4B_T2F GEProgressTimer::vertexAt(const GEPoint& alpha) const {
    // The colour stays zero here, so whoever builds a list must finish with updateColor(), as both
    // update methods do.
    geV2F_C4B_T2F vertex = {};
    vertex.vertices = vertexFromAlphaPoint(alpha);
    vertex.texCoords = textureCoordFromAlphaPoint(alpha);
    return vertex;
}

GEPoint GEProgressTimer::boundaryTexCoord(int index) const {
    if (index < 0 || index > 3) {
        return GEPointZero;
    }
    if (m_reverseDirection) {
        // Index 0 reads bits 7 and 6, giving (0, 1); index 3 reads bits 1 and 0, giving (1, 1).
        return GEPoint(bit(kCornerBits, 7 - index * 2), bit(kCornerBits, 6 - index * 2));
    }
    return GEPoint(bit(kCornerBits, index * 2 + 1), bit(kCornerBits, index * 2));
}

void GEProgressTimer::updateProgress() {
    if (m_type == kGEProgressTimerTypeRadial) {
        updateRadial();
    } else {
        updateBar();
    }
}

void GEProgressTimer::updateRadial() {
    if (!m_sprite) {
        return;
    }
    const float alpha = m_percentage / 100.0f;
    // Rotating counter-clockwise by 2π(1 − alpha) is the clockwise sweep of alpha.
    const float angle = kTwoPi * (m_reverseDirection ? alpha : 1.0f - alpha);
    // At 25 % with a centred midpoint the angle is three quarters of a turn counter-clockwise,
    // which takes top-mid (0.5, 1) to (1, 0.5). The point only gives the ray its direction and
    // need not lie on the square's border.
    const GEPoint topMid(m_midpoint.x, 1.0f);
    const GEPoint percentagePoint = ptRotateByAngle(topMid, m_midpoint, angle);

    int index = 0;
    GEPoint hit = topMid;
    // At 0 and 100 % the ray points at top-mid, where edges 0 and 4 meet, so an intersection could
    // not tell empty from full. Index 0 gives a fan without area, index 4 one that takes in all
    // four corners. The exact comparison holds because 100 / 100 is exactly 1.
    if (alpha == 1.0f) {
        index = 4;
    } else if (alpha != 0.0f) {
        // The sweep ends where the ray from the midpoint through the percentage point first leaves
        // the square. The top edge is split at top-mid: its half where the sweep starts is edge 0, the
        // other half (reached last) edge 4; the sides between are edges 1 to 3.
        float minT = FLT_MAX;
        for (int i = 0; i <= 4; ++i) {
            // Edge i runs from corner i back to the corner before it in sweep order, so a hit on
            // edge i means that corners 0 to i - 1 have been passed.
            GEPoint edgeA = boundaryTexCoord(i % 4);
            GEPoint edgeB = boundaryTexCoord((i + 3) % 4);
            if (i == 0) {
                edgeB = topMid;
            } else if (i == 4) {
                edgeA = topMid;
            }
            float s = 0.0f;
            float t = 0.0f;
            if (!ptLineIntersect(edgeA, edgeB, m_midpoint, percentagePoint, &s, &t)) {
                continue;
            }
            // The halves of the top edge share one line: only a hit inside the half counts.
            if ((i == 0 || i == 4) && !(s >= 0.0f && s <= 1.0f)) {
                continue;
            }
            // A negative t lies behind the midpoint. The smallest one left is the exit, so edges 1
            // to 3 need no check of s: their lines are met outside the square only after the ray
            // has left it. In the 25 % example edge 3 gives t = -1 and edge 1 gives t = 1, so
            // index is 1.
            if (t >= 0.0f && t < minT) {
                minT = t;
                index = i;
            }
        }
        hit = m_midpoint + (percentagePoint - m_midpoint) * minT;
    }

    // A fan: the midpoint, top-mid, the corners swept past, the hit.
    m_vertexData.resize(static_cast<size_t>(index) + 3);
    // Index + 3 vertices: 4 in the 25 % example, namely the midpoint, top-mid, the corner (1, 1)
    // and the hit (1, 0.5). A full pie has 7 and ends on top-mid again, which closes it.
    m_vertexData[0] = vertexAt(m_midpoint);
    m_vertexData[1] = vertexAt(topMid);
    for (int i = 0; i < index; ++i) {
        m_vertexData[static_cast<size_t>(i) + 2] = vertexAt(boundaryTexCoord(i));
    }
    m_vertexData.back() = vertexAt(hit);
    updateColor();
}

void GEProgressTimer::updateBar() {
    if (!m_sprite) {
        return;
    }
    const float alpha = m_percentage / 100.0f;
    // Half the bar's size on each axis. At 40 % a rate of 1 gives 0.2, so the bar is 0.4 long; a
    // rate of 0 gives 0.5, the full side, at any percentage.
    const GEPoint offset = GEPoint((1.0f - m_barChangeRate.x) + alpha * m_barChangeRate.x,
                                   (1.0f - m_barChangeRate.y) + alpha * m_barChangeRate.y) *
                           0.5f;
    GEPoint min = m_midpoint - offset;
    GEPoint max = m_midpoint + offset;
    pushInsideUnitRange(min.x, max.x);
    pushInsideUnitRange(min.y, max.y);

    // Top left, bottom left, top right, bottom right: the zigzag order that lets four vertices
    // form a rectangle as a triangle strip.
    const GEPoint inner[4] = {GEPoint(min.x, max.y), GEPoint(min.x, min.y), GEPoint(max.x, max.y),
                              GEPoint(max.x, min.y)};
    if (!m_reverseDirection) {
        m_vertexData.resize(4);
        for (size_t i = 0; i < 4; ++i) {
            m_vertexData[i] = vertexAt(inner[i]);
        }
    } else {
        // Two strips: from the left edge to the bar's left side, and from its right side to the right
        // edge.
        m_vertexData.resize(8);
        // With rate (1, 0), midpoint 0.5 and 50 %, the bar spans 0.25 to 0.75, and the strips
        // cover 0 to 0.25 and 0.75 to 1. The inner points keep their order: the first two close
        // the left strip, the last two open the right one.
        m_vertexData[0] = vertexAt(GEPoint(0.0f, 1.0f));
        m_vertexData[1] = vertexAt(GEPoint(0.0f, 0.0f));
        for (size_t i = 0; i < 4; ++i) {
            m_vertexData[i + 2] = vertexAt(inner[i]);
        }
        m_vertexData[6] = vertexAt(GEPoint(1.0f, 1.0f));
        m_vertexData[7] = vertexAt(GEPoint(1.0f, 0.0f));
    }
    updateColor();
}

// Drawing -------------------------------------------------------------------------------------------

void GEProgressTimer::draw() {
    if (m_vertexData.empty() || !m_sprite || !m_shaderProgram) {
        return;
    }
    geGLEnable(m_glServerState);
    // The program must be current before its uniforms are set, since GL writes uniforms to the
    // program in use.
    m_shaderProgram->use();
    m_shaderProgram->setUniformsForBuiltins();
    const geBlendFunc& blend = m_sprite->getBlendFunc();
    geGLBlendFunc(blend.src, blend.dst);
    GETexture2D* texture = m_sprite->getTexture();
    geGLBindTexture2D(texture ? texture->getName() : 0);
    geGLEnableClientVertexAttribs(kGEVertexAttribFlagPosColorTex);

    const GLsizei stride = sizeof(geV2F_C4B_T2F);
    // The attributes are read straight from the vector's memory at the draw call, so the list must
    // not change between here and glDrawArrays().
    const unsigned char* base = reinterpret_cast<const unsigned char*>(m_vertexData.data());
    glVertexAttribPointer(kGEVertexAttribPosition, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(geV2F_C4B_T2F, vertices));
    glVertexAttribPointer(kGEVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(geV2F_C4B_T2F, texCoords));
    // Normalised: the colour bytes 0 to 255 arrive in the shader as 0 to 1.
    glVertexAttribPointer(kGEVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(geV2F_C4B_T2F, colors));

    const GLsizei count = static_cast<GLsizei>(m_vertexData.size());
    if (m_type == kGEProgressTimerTypeRadial) {
        glDrawArrays(GL_TRIANGLE_FAN, 0, count);
        g_numberOfDraws++;
    } else if (count == 8) {
        // Two calls, because a single strip over all eight vertices would also fill the gap
        // between the two parts.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDrawArrays(GL_TRIANGLE_STRIP, 4, 4);
        g_numberOfDraws += 2;
    } else {
        glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
        g_numberOfDraws++;
    }
}

} // namespace ge
