/*
 * Turns simulated particles into GPU geometry held twice: quad and index arrays in client memory,
 * and GL buffers filled from them. Initialisation builds the arrays first and the buffers second,
 * because the buffers are sized and filled from the arrays. During an update the base class hands
 * over one particle at a time for its corners and colours, then postStep uploads the written front
 * part, which draw later renders. Texture coordinates are written separately, when the texture,
 * its rectangle or the arrays change. m_uParticleIdx links the steps: it selects the quad being
 * written, then limits both upload and draw.
 */
#include "particles/GEParticleSystemQuad.h"

#include "base/GELog.h"
#include "base/GENotificationCenter.h"
#include "nodes/GEDirector.h"
#include "render/GEGLProgram.h"
#include "render/GEGLStateCache.h"
#include "render/GEShaderCache.h"
#include "render/GETexture2D.h"
#include "render/GETextureAtlas.h"

#include <cmath>
#include <cstddef>
#include <new>

namespace ge {

namespace {

constexpr const char* kForegroundEvent = "event_come_to_foreground";

// A colour component as a byte: truncated, as the colour moves in small float steps; values that
// drifted out of 0..1 (or are not numbers) are held to its ends.
GLubyte colorByte(float value) {
    // A NaN fails this comparison and ends as 0. The range is checked before the cast because
    // converting an out-of-range float to GLubyte is undefined. 0.5 gives 127.5, stored as 127.
    if (value > 0.0f) {
        return value < 1.0f ? static_cast<GLubyte>(value * 255.0f) : 255;
    }
    return 0;
}

// While a vertex buffer is bound, GL reads the pointer argument as a byte offset into that buffer.
const void* attributeOffset(size_t offset) {
    return reinterpret_cast<const void*>(offset);
}

} // namespace

GEParticleSystemQuad::GEParticleSystemQuad() = default;

GEParticleSystemQuad::~GEParticleSystemQuad() {
    deleteBuffers();
    GENotificationCenter::sharedNotificationCenter()->removeObserver(this, kForegroundEvent);
}

GEParticleSystemQuad* GEParticleSystemQuad::create(const char* plistFile) {
    GEParticleSystemQuad* system = new GEParticleSystemQuad();
    return finishCreate(system, system->initWithFile(plistFile));
}

GEParticleSystemQuad* GEParticleSystemQuad::createWithTotalParticles(unsigned int numberOfParticles) {
    GEParticleSystemQuad* system = new GEParticleSystemQuad();
    return finishCreate(system, system->initWithTotalParticles(numberOfParticles));
}

bool GEParticleSystemQuad::initWithTotalParticles(unsigned int numberOfParticles) {
    if (!GEParticleSystem::initWithTotalParticles(numberOfParticles)) {
        return false;
    }
    if (!allocateMemory()) {
        // The update scheduled above would keep the failed system alive.
        unscheduleUpdate();
        return false;
    }
    setupIndices();
    // A texture may already be set when the arrays are made anew; the zeroed quads then need its
    // coordinates again.
    if (m_pTexture) {
        initTexCoordsWithRect(m_tTextureRect);
    }
    // setupVBOandVAO overwrites the stored names, so buffers from an earlier initialisation are
    // deleted first. On a first run the names are 0 and nothing happens.
    deleteBuffers();
    setupVBOandVAO();
    setShaderProgram(GEShaderCache::sharedShaderCache()->programForKey(kGEShader_PositionTextureColor));
    GENotificationCenter::sharedNotificationCenter()->addObserver(
        this, static_cast<SEL_CallFuncO>(&GEParticleSystemQuad::listenBackToForeground), kForegroundEvent, nullptr);
    return true;
}

bool GEParticleSystemQuad::allocateMemory() {
    m_pQuads.reset(new (std::nothrow) geV3F_C4B_T2F_Quad[m_uTotalParticles]());
    m_pIndices.reset(new (std::nothrow) GLushort[m_uTotalParticles * GETextureAtlas::kIndicesPerQuad]());
    if (!m_pQuads || !m_pIndices) {
        GELog("GEParticleSystemQuad: no memory for the quads of %u particles", m_uTotalParticles);
        // Both arrays go even if only one allocation failed, so neither exists without the other.
        m_pQuads.reset();
        m_pIndices.reset();
        return false;
    }
    return true;
}

void GEParticleSystemQuad::setupIndices() {
    GETextureAtlas::fillQuadIndices(m_pIndices.get(), m_uTotalParticles);
}

void GEParticleSystemQuad::setAttributePointers() {
    // glVertexAttribPointer records whichever buffer is bound at that moment, so this binding has
    // to come first.
    geGLBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    geGLEnableVertexAttribs(kGEVertexAttribFlagPosColorTex);
    const GLsizei stride = sizeof(geV3F_C4B_T2F);
    // Only x and y of the positions are used.
    glVertexAttribPointer(kGEVertexAttribPosition, 2, GL_FLOAT, GL_FALSE, stride,
                          attributeOffset(offsetof(geV3F_C4B_T2F, vertices)));
    // GL_TRUE scales the bytes 0..255 to 0..1 for the shader.
    glVertexAttribPointer(kGEVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          attributeOffset(offsetof(geV3F_C4B_T2F, colors)));
    glVertexAttribPointer(kGEVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          attributeOffset(offsetof(geV3F_C4B_T2F, texCoords)));
}

void GEParticleSystemQuad::setupVBOandVAO() {
    // Without vertex-array objects the name stays 0 and draw sets the pointers itself.
    m_uVAOname = geGLGenVertexArray();
    geGLBindVertexArray(m_uVAOname);
    glGenBuffers(2, m_pBuffersVBO);
    geGLBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    // Sized by the allocated capacity rather than the total, so the total can later rise up to
    // that capacity without new buffers.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(geV3F_C4B_T2F_Quad) * m_uAllocatedParticles),
                 m_pQuads.get(), GL_DYNAMIC_DRAW);
    if (m_uVAOname) {
        setAttributePointers();
    }
    // The index buffer binding is part of the vertex-array object's state, so it is made while
    // that object is bound; draw then needs to bind only the object.
    geGLBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(sizeof(GLushort) * GETextureAtlas::kIndicesPerQuad * m_uAllocatedParticles),
                 m_pIndices.get(), GL_STATIC_DRAW);
    // The vertex-array object is unbound before the index buffer; the other way round it would
    // record index buffer 0.
    geGLBindVertexArray(0);
    geGLBindBuffer(GL_ARRAY_BUFFER, 0);
    geGLBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void GEParticleSystemQuad::deleteBuffers() {
    for (GLuint& buffer : m_pBuffersVBO) {
        if (buffer) {
            geGLDeleteBuffer(buffer);
            // Zeroed names make a second call harmless.
            buffer = 0;
        }
    }
    if (m_uVAOname) {
        geGLDeleteVertexArray(m_uVAOname);
        m_uVAOname = 0;
    }
}

void GEParticleSystemQuad::listenBackToForeground(GEObject*) {
    // The quads and indices kept in client memory refill the new buffers, so nothing has to be
    // simulated again.
    setupVBOandVAO();
}

void GEParticleSystemQuad::setTotalParticles(unsigned int total) {
    // At the cap, 16384 quads use 65536 vertices, and the highest index, 65535, still fits a
    // GLushort.
    if (total > kGEParticleMaxTotal) {
        GELog("GEParticleSystemQuad: %u particles are more than %u; the system holds %u", total, kGEParticleMaxTotal,
              kGEParticleMaxTotal);
        total = kGEParticleMaxTotal;
    }
    if (total <= m_uAllocatedParticles) {
        m_uTotalParticles = total;
        return;
    }
    // All three arrays are made in locals and moved into the members only once every allocation
    // has succeeded; an early return frees whatever was made.
    std::unique_ptr<tGEParticle[]> particles(new (std::nothrow) tGEParticle[total]());
    std::unique_ptr<geV3F_C4B_T2F_Quad[]> quads(new (std::nothrow) geV3F_C4B_T2F_Quad[total]());
    std::unique_ptr<GLushort[]> indices(new (std::nothrow) GLushort[total * GETextureAtlas::kIndicesPerQuad]());
    if (!particles || !quads || !indices) {
        GELog("GEParticleSystemQuad: no memory for %u particles; the system keeps %u", total, m_uAllocatedParticles);
        return;
    }
    // The particle count stays: the zeroed particles expire on the next update.
    m_pParticles = std::move(particles);
    m_pQuads = std::move(quads);
    m_pIndices = std::move(indices);
    m_uAllocatedParticles = total;
    m_uTotalParticles = total;
    setupIndices();
    if (m_pTexture) {
        initTexCoordsWithRect(m_tTextureRect);
    }
    // glBufferSubData cannot enlarge a buffer, so the larger capacity needs new ones.
    deleteBuffers();
    setupVBOandVAO();
}

void GEParticleSystemQuad::setTexture(GETexture2D* texture) {
    if (!texture) {
        GEParticleSystem::setTexture(nullptr);
        return;
    }
    const GESize size = texture->getContentSize();
    setTextureWithRect(texture, GERect(0, 0, size.width, size.height));
}

void GEParticleSystemQuad::setTextureWithRect(GETexture2D* texture, const GERect& rect) {
    if (!m_pTexture || (texture && texture->getName() != m_pTexture->getName())) {
        // The qualified call bypasses this class's setTexture, which would call back here without
        // end. Skipping it for an unchanged GL name also leaves the blend function as it is.
        GEParticleSystem::setTexture(texture);
    }
    initTexCoordsWithRect(rect);
}

// Only client memory changes here; the GPU sees the coordinates at the next upload. Before
// initialisation the total is 0, so the rectangle is merely remembered and applied once the quads
// exist.
void GEParticleSystemQuad::initTexCoordsWithRect(const GERect& rect) {
    m_tTextureRect = rect;
    const float scale = GEDirector::sharedDirector()->getContentScaleFactor();
    const float x = rect.origin.x * scale;
    const float y = rect.origin.y * scale;
    const float width = rect.size.width * scale;
    const float height = rect.size.height * scale;

    float wide = rect.size.width;
    float high = rect.size.height;
    if (m_pTexture) {
        wide = static_cast<float>(m_pTexture->getPixelsWide());
        high = static_cast<float>(m_pTexture->getPixelsHigh());
    }
    // With scale 2, a rectangle at (32, 0) of 64 x 64 points in a 256 x 256 pixel texture gives
    // left 0.25, right 0.75, top 0 and bottom 0.5.
    const float left = x / wide;
    const float right = left + width / wide;
    const float top = y / high;
    const float bottom = top + height / high;

    for (unsigned int i = 0; i < m_uTotalParticles; ++i) {
        geV3F_C4B_T2F_Quad& quad = m_pQuads[i];
        quad.tl.texCoords = {left, top};
        quad.tr.texCoords = {right, top};
        quad.bl.texCoords = {left, bottom};
        quad.br.texCoords = {right, bottom};
    }
}

void GEParticleSystemQuad::updateQuadWithParticle(tGEParticle* particle, const geVertex2F& position) {
    geV3F_C4B_T2F_Quad& quad = m_pQuads[m_uParticleIdx];

    const geColor4F& c = particle->color;
    // Red 1.0 at alpha 0.5 is stored as 127 with the factor and 255 without it.
    const float rgbFactor = m_bOpacityModifyRGB ? c.a : 1.0f;
    const geColor4B color = {colorByte(c.r * rgbFactor), colorByte(c.g * rgbFactor), colorByte(c.b * rgbFactor),
                             colorByte(c.a)};
    quad.bl.colors = color;
    quad.br.colors = color;
    quad.tl.colors = color;
    quad.tr.colors = color;

    const float s = particle->size * 0.5f;
    const float x = position.x;
    const float y = position.y;
    if (particle->rotation != 0.0f) {
        // The node's rotation convention: positive degrees turn clockwise.
        const float r = -particle->rotation * 0.017453292f;
        // Each corner offset (±s, ±s) is rotated about the centre, then moved to the position. For
        // size 10 and rotation 90, s is 5, cr about 0 and sr -1, so the top-left corner lands at
        // (x + 5, y + 5), a quarter turn clockwise.
        const float cr = std::cos(r);
        const float sr = std::sin(r);
        quad.bl.vertices = {-s * cr + s * sr + x, -s * sr - s * cr + y, 0.0f};
        quad.br.vertices = {s * cr + s * sr + x, s * sr - s * cr + y, 0.0f};
        quad.tr.vertices = {s * cr - s * sr + x, s * sr + s * cr + y, 0.0f};
        quad.tl.vertices = {-s * cr - s * sr + x, -s * sr + s * cr + y, 0.0f};
    } else {
        quad.bl.vertices = {x - s, y - s, 0.0f};
        quad.br.vertices = {x + s, y - s, 0.0f};
        quad.tl.vertices = {x - s, y + s, 0.0f};
        quad.tr.vertices = {x + s, y + s, 0.0f};
    }
}

void GEParticleSystemQuad::postStep() {
    if (m_uParticleIdx == 0) {
        return;
    }
    geGLBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    // Quads past the index keep old contents in the buffer; draw stops at the same index and never
    // reaches them.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(geV3F_C4B_T2F_Quad) * m_uParticleIdx),
                    m_pQuads.get());
    geGLBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GEParticleSystemQuad::draw() {
    // The index is tested rather than the particle count, since a particle added after the last
    // update has no quad written yet.
    if (!m_pTexture || !m_shaderProgram || m_uParticleIdx == 0) {
        return;
    }
    geGLEnable(m_glServerState);
    m_shaderProgram->use();
    m_shaderProgram->setUniformsForBuiltins();
    geGLBindTexture2D(m_pTexture->getName());
    geGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);

    if (m_uVAOname) {
        geGLBindVertexArray(m_uVAOname);
    } else {
        geGLBindVertexArray(0);
        setAttributePointers();
        geGLBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    }
    // The null pointer means offset 0 in the bound index buffer. Living particles fill the front
    // of the array, so 100 of them take the first 600 indices.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_uParticleIdx * GETextureAtlas::kIndicesPerQuad),
                   GL_UNSIGNED_SHORT, nullptr);
    if (m_uVAOname) {
        // Unbinding keeps later attribute and index buffer changes from being recorded in this
        // system's vertex-array object.
        geGLBindVertexArray(0);
    } else {
        // Later draws may take their indices from client memory.
        geGLBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    g_numberOfDraws++;
}

} // namespace ge
