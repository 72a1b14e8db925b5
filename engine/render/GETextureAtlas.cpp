/*
 * Keeps an array of textured, coloured quads in memory with a copy in GL buffers, and draws runs
 * of them in one call. Edits change the array and mark a dirty range; the next draw uploads that
 * range before it draws. The index buffer depends on the capacity alone, so it is rebuilt on init
 * and resize but not on edits. Because the array in memory is complete, the GL objects can be made
 * again from it when the application returns to the foreground. No program is selected here: the
 * caller must have one in use before drawing.
 */
#include "render/GETextureAtlas.h"

#include "base/GELog.h"
#include "base/GENotificationCenter.h"
#include "render/GEGLStateCache.h"
#include "render/GETexture2D.h"
#include "render/GETextureCache.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

namespace ge {

namespace {

constexpr const char* kForegroundEvent = "event_come_to_foreground";

// A fresh array of `count` elements, zeroed; null when memory cannot be had.
template <typename T> std::unique_ptr<T[]> allocateZeroed(unsigned int count) {
    // Zero elements still give a non-null array, so a capacity of 0 is not mistaken for lack of
    // memory. The memset limits T to plain data types.
    std::unique_ptr<T[]> array(new (std::nothrow) T[count]);
    if (array && count > 0) {
        std::memset(array.get(), 0, sizeof(T) * count);
    }
    return array;
}

// `array` reallocated to `newCount` elements: the first min(old, new) kept, the rest zeroed.
template <typename T>
std::unique_ptr<T[]> reallocateZeroed(const std::unique_ptr<T[]>& array, unsigned int oldCount, unsigned int newCount) {
    std::unique_ptr<T[]> grown = allocateZeroed<T>(newCount);
    // A null source, as dropArrays leaves behind, gives an array of zeros. The source itself is
    // not changed, so the caller decides when to replace it.
    if (grown && array) {
        std::memcpy(grown.get(), array.get(), sizeof(T) * std::min(oldCount, newCount));
    }
    return grown;
}

} // namespace

GETextureAtlas::GETextureAtlas() = default;

GETextureAtlas::~GETextureAtlas() {
    deleteGLObjects();
    retainInto<GETexture2D>(m_texture, nullptr);
    // Without this the notification centre would go on calling a destroyed atlas.
    if (m_observing) {
        GENotificationCenter::sharedNotificationCenter()->removeObserver(this, kForegroundEvent);
    }
}

GETextureAtlas* GETextureAtlas::create(const char* file, unsigned int capacity) {
    GETextureAtlas* atlas = new GETextureAtlas();
    return finishCreate(atlas, atlas->initWithFile(file, capacity));
}

GETextureAtlas* GETextureAtlas::createWithTexture(GETexture2D* texture, unsigned int capacity) {
    GETextureAtlas* atlas = new GETextureAtlas();
    return finishCreate(atlas, atlas->initWithTexture(texture, capacity));
}

bool GETextureAtlas::initWithFile(const char* file, unsigned int capacity) {
    GETexture2D* texture = GETextureCache::sharedTextureCache()->addImage(file);
    if (!texture) {
        GELog("GETextureAtlas: could not load the texture %s", file ? file : "(null)");
        return false;
    }
    return initWithTexture(texture, capacity);
}

bool GETextureAtlas::initWithTexture(GETexture2D* texture, unsigned int capacity) {
    if (!texture) {
        GELog("GETextureAtlas: no texture");
        return false;
    }
    // A quad takes four vertices and an index is 16 bits wide: 16384 quads already use vertices 0
    // to 65535.
    if (capacity > kMaxCapacity) {
        GELog("GETextureAtlas: a capacity of %u quads is beyond the %u that 16-bit indices address", capacity,
              kMaxCapacity);
        return false;
    }
    // Allocated into locals first, so running out of memory leaves the atlas with its earlier
    // arrays and counts.
    std::unique_ptr<geV3F_C4B_T2F_Quad[]> quads = allocateZeroed<geV3F_C4B_T2F_Quad>(capacity);
    std::unique_ptr<GLushort[]> indices = allocateZeroed<GLushort>(capacity * kIndicesPerQuad);
    if (!quads || !indices) {
        GELog("GETextureAtlas: no memory for %u quads", capacity);
        return false;
    }
    m_totalQuads = 0;
    m_capacity = capacity;
    setTexture(texture);
    m_quads = std::move(quads);
    m_indices = std::move(indices);

    // The flag keeps a second init from registering the atlas twice.
    if (!m_observing) {
        GENotificationCenter::sharedNotificationCenter()->addObserver(
            this, static_cast<SEL_CallFuncO>(&GETextureAtlas::listenBackToForeground), kForegroundEvent, nullptr);
        m_observing = true;
    }
    // The order matters: the indices must be filled before setupVBOandVAO uploads them, and the
    // old GL names deleted before it overwrites them with new ones.
    setupIndices();
    deleteGLObjects();
    setupVBOandVAO();
    markDirty(0, m_capacity);
    return true;
}

void GETextureAtlas::deleteGLObjects() {
    for (GLuint& buffer : m_buffers) {
        if (buffer) {
            geGLDeleteBuffer(buffer);
            buffer = 0;
        }
    }
    geGLDeleteVertexArray(m_vao);
    m_vao = 0;
}

void GETextureAtlas::setTexture(GETexture2D* texture) {
    retainInto(m_texture, texture);
}

geV3F_C4B_T2F_Quad* GETextureAtlas::getQuads() {
    // The caller may write anywhere through the pointer, so the whole capacity counts as changed.
    // Ask again for each round of edits: a draw clears the mark, and a resize replaces the array.
    markDirty(0, m_capacity);
    return m_quads.get();
}

void GETextureAtlas::fillQuadIndices(GLushort* indices, unsigned int quads) {
    for (unsigned int i = 0; i < quads; ++i) {
        const GLushort first = static_cast<GLushort>(i * 4);
        GLushort* quad = &indices[i * kIndicesPerQuad];
        // Quad 1 gets 4, 5, 6 and 7, 6, 5: two triangles that share the edge between vertices 5
        // and 6. They run along it in opposite directions, which gives both the same winding.
        quad[0] = first;
        quad[1] = static_cast<GLushort>(first + 1);
        quad[2] = static_cast<GLushort>(first + 2);
        quad[3] = static_cast<GLushort>(first + 3);
        quad[4] = static_cast<GLushort>(first + 2);
        quad[5] = static_cast<GLushort>(first + 1);
    }
}

void GETextureAtlas::setupIndices() {
    fillQuadIndices(m_indices.get(), m_capacity);
}

void GETextureAtlas::setVertexAttribPointers() {
    // The pointers below are byte offsets into whichever buffer is bound to GL_ARRAY_BUFFER, so
    // m_buffers[0] must be bound before this is called. GL_TRUE for the colour maps bytes 0 to 255
    // onto 0.0 to 1.0.
    const GLsizei stride = sizeof(geV3F_C4B_T2F);
    glVertexAttribPointer(kGEVertexAttribPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(geV3F_C4B_T2F, vertices)));
    glVertexAttribPointer(kGEVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(geV3F_C4B_T2F, colors)));
    glVertexAttribPointer(kGEVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(geV3F_C4B_T2F, texCoords)));
}

void GETextureAtlas::setupVBOandVAO() {
    // Without vertex-array objects m_vao stays 0 and every draw binds the buffers itself.
    m_vao = geGLGenVertexArray();
    if (m_vao) {
        geGLBindVertexArray(m_vao);
    } else {
        geGLBindVertexArray(0);
    }
    glGenBuffers(2, m_buffers);

    geGLBindBuffer(GL_ARRAY_BUFFER, m_buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(geV3F_C4B_T2F_Quad) * m_capacity, m_quads.get(), GL_DYNAMIC_DRAW);
    // A vertex-array object records the enabled attributes and their pointers, so a draw that uses
    // it need not set them again.
    if (m_vao) {
        geGLEnableVertexAttribs(kGEVertexAttribFlagPosColorTex);
        setVertexAttribPointers();
    }
    geGLBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * kIndicesPerQuad * m_capacity, m_indices.get(),
                 GL_STATIC_DRAW);

    // The element binding belongs to the vertex-array object: unbind the object before the buffers.
    geGLBindVertexArray(0);
    geGLBindBuffer(GL_ARRAY_BUFFER, 0);
    geGLBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void GETextureAtlas::listenBackToForeground(GEObject*) {
    // Both buffers are filled from the arrays in memory, so nothing has to be read back from GL.
    setupVBOandVAO();
    markDirty(0, m_capacity);
}

void GETextureAtlas::mapBuffers() {
    // Bound first so that the element buffer is attached to this atlas's object. The buffer names
    // stay the same while their storage is resized, so the recorded attribute pointers remain
    // valid.
    geGLBindVertexArray(m_vao);
    geGLBindBuffer(GL_ARRAY_BUFFER, m_buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(geV3F_C4B_T2F_Quad) * m_capacity, m_quads.get(), GL_DYNAMIC_DRAW);
    geGLBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * kIndicesPerQuad * m_capacity, m_indices.get(),
                 GL_STATIC_DRAW);
    // With a vertex-array object, unbinding the index buffer here would detach it from the object;
    // without one the binding is global and has to be cleared by hand.
    if (!m_vao) {
        geGLBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    geGLBindVertexArray(0);
    geGLBindBuffer(GL_ARRAY_BUFFER, 0);
    // The full array has just been uploaded, so nothing is left for the next draw to send.
    clearDirty();
}

void GETextureAtlas::clearDirty() {
    m_dirtyBegin = m_dirtyEnd = 0;
}

void GETextureAtlas::refuseQuad(const char* operation, unsigned int index) const {
    GELog("GETextureAtlas::%s: index %u is beyond the capacity %u", operation, index, m_capacity);
}

void GETextureAtlas::insertQuad(const geV3F_C4B_T2F_Quad* quad, unsigned int index) {
    // An index equal to the number in use appends; a larger one would leave a gap of unset quads.
    if (!quad || m_totalQuads >= m_capacity || index > m_totalQuads) {
        GELog("GETextureAtlas::insertQuad: no room for index %u (%u of %u quads in use)", index, m_totalQuads,
              m_capacity);
        return;
    }
    // Source and destination overlap, hence memmove. With 5 quads in use, inserting at 2 moves
    // three quads up, and quads 2 to 5 are then marked as changed.
    std::memmove(&m_quads[index + 1], &m_quads[index], sizeof(geV3F_C4B_T2F_Quad) * (m_totalQuads - index));
    m_quads[index] = *quad;
    ++m_totalQuads;
    markDirty(index, m_totalQuads);
}

void GETextureAtlas::removeQuadAtIndex(unsigned int index) {
    if (index >= m_totalQuads) {
        GELog("GETextureAtlas::removeQuadAtIndex: index %u is not in use (%u quads)", index, m_totalQuads);
        return;
    }
    // Removing index 1 of 4 moves two quads down. The last slot keeps its old contents, but lies
    // beyond the count that drawQuads uses.
    std::memmove(&m_quads[index], &m_quads[index + 1], sizeof(geV3F_C4B_T2F_Quad) * (m_totalQuads - index - 1));
    --m_totalQuads;
    markDirty(index, m_totalQuads);
}

void GETextureAtlas::dropArrays() {
    m_quads.reset();
    m_indices.reset();
    m_totalQuads = 0;
    // With a capacity of 0, insertQuad refuses and drawNumberOfQuads returns early, so the null
    // arrays are not touched. The texture and GL objects stay.
    m_capacity = 0;
    clearDirty();
}

bool GETextureAtlas::resizeCapacity(unsigned int newCapacity) {
    if (newCapacity == m_capacity) {
        return true;
    }
    if (newCapacity > kMaxCapacity) {
        GELog("GETextureAtlas::resizeCapacity: %u quads is beyond the %u that 16-bit indices address", newCapacity,
              kMaxCapacity);
        return false;
    }
    std::unique_ptr<geV3F_C4B_T2F_Quad[]> quads = reallocateZeroed(m_quads, m_capacity, newCapacity);
    // Not copied from the old array, since setupIndices writes all of them again.
    std::unique_ptr<GLushort[]> indices = allocateZeroed<GLushort>(newCapacity * kIndicesPerQuad);
    if (!quads || !indices) {
        GELog("GETextureAtlas::resizeCapacity: no memory for %u quads", newCapacity);
        // A failed resize loses the quads as well: callers must not expect the old contents after
        // false.
        dropArrays();
        return false;
    }
    // Shrinking drops quads from the end: 8 in use with a new capacity of 4 leaves 4.
    m_totalQuads = std::min(m_totalQuads, newCapacity);
    m_capacity = newCapacity;
    m_quads = std::move(quads);
    m_indices = std::move(indices);
    setupIndices();
    // Reads the capacity and both arrays, so it must follow their replacement and setupIndices.
    mapBuffers();
    return true;
}

bool GETextureAtlas::areQuadsUntinted(unsigned int start, unsigned int n) {
    // Cuts the range to the capacity: with 10 quads, start 8 and n 5 give 2, and start 12 gives 0.
    // An empty range counts as untinted.
    n = std::min(n, m_capacity - std::min(start, m_capacity));
    if (m_untintedKnown && m_untintedStart == start && m_untintedCount == n) {
        return m_untinted;
    }
    const geV3F_C4B_T2F_Quad* first = m_quads.get() + std::min(start, m_capacity);
    m_untinted = std::all_of(first, first + n, geQuadIsUntinted);
    // One answer is remembered, for this start and the cut count; asking about another range
    // replaces it.
    m_untintedStart = start;
    m_untintedCount = n;
    m_untintedKnown = true;
    return m_untinted;
}

void GETextureAtlas::drawQuads() {
    drawNumberOfQuads(m_totalQuads, 0);
}

void GETextureAtlas::drawNumberOfQuads(unsigned int n, unsigned int start) {
    if (start >= m_capacity) {
        return;
    }
    // The limit is the capacity, not the number in use, so quads written through getQuads can be
    // drawn without being counted.
    n = std::min(n, m_capacity - start);
    if (n == 0) {
        return;
    }
    geGLBindTexture2D(m_texture ? m_texture->getName() : 0);

    // Every quad changed since the last upload goes up now, drawn or not, so no stale quad stays on
    // the GPU to be drawn later.
    if (isDirty()) {
        const unsigned int begin = m_dirtyBegin;
        const unsigned int end = std::min(m_dirtyEnd, m_capacity);
        geGLBindBuffer(GL_ARRAY_BUFFER, m_buffers[0]);
        // Only the changed part is sent: begin 3 and end 5 upload two quads at an offset of three.
        glBufferSubData(GL_ARRAY_BUFFER, sizeof(geV3F_C4B_T2F_Quad) * begin, sizeof(geV3F_C4B_T2F_Quad) * (end - begin),
                        &m_quads[begin]);
        clearDirty();
    }

    // With an index buffer bound, this is a byte offset and not an address: start 2 skips 12
    // indices of 2 bytes, so 24.
    const void* firstIndex = reinterpret_cast<const void*>(sizeof(GLushort) * kIndicesPerQuad * start);
    if (m_vao) {
        geGLBindVertexArray(m_vao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * kIndicesPerQuad), GL_UNSIGNED_SHORT, firstIndex);
        geGLBindVertexArray(0);
    } else {
        // Keeps the bindings and attributes set below from being recorded in some other
        // vertex-array object.
        geGLBindVertexArray(0);
        geGLBindBuffer(GL_ARRAY_BUFFER, m_buffers[0]);
        geGLBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffers[1]);
        geGLEnableVertexAttribs(kGEVertexAttribFlagPosColorTex);
        setVertexAttribPointers();
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * kIndicesPerQuad), GL_UNSIGNED_SHORT, firstIndex);
        // Client-memory draws of other nodes must not read indices from this buffer.
        geGLBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // While a buffer is bound, client-memory vertex pointers set by later code would be read as
    // offsets into it.
    geGLBindBuffer(GL_ARRAY_BUFFER, 0);
    // Counts draw calls, not quads; the early returns above add nothing.
    g_numberOfDraws++;
}

} // namespace ge
