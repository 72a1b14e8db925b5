#pragma once
// GETextureAtlas: an array of quads that all use one texture, kept in GPU buffers and drawn in any run
// with one indexed draw call. It is the storage of sprite batch nodes and atlas nodes. The atlas owns
// its quad and index arrays and its GL buffers, and retains its texture. Quads changed on the CPU are
// uploaded lazily, at the next draw, as one range covering every change.

#include "base/GEObject.h"
#include "render/GETypes.h"

#include <GLES2/gl2.h>

#include <memory>

namespace ge {

class GETexture2D;

class GETextureAtlas : public GEObject {
public:
    // Quads are addressed by 16-bit indices, four vertices each: 65536 / 4 quads at most.
    static constexpr unsigned int kMaxCapacity = 16384;
    // Index entries per quad: two triangles.
    static constexpr unsigned int kIndicesPerQuad = 6;

    // Writes the indices of `quads` quads into `indices` (kIndicesPerQuad each), two triangles per
    // quad: top-left, bottom-left, top-right and bottom-right, top-right, bottom-left. Every batch of
    // quads (the atlas, the quad particle system) draws its quads through these.
    static void fillQuadIndices(GLushort* indices, unsigned int quads);

    GETextureAtlas();
    ~GETextureAtlas() override;
    GETextureAtlas(const GETextureAtlas&) = delete;
    GETextureAtlas& operator=(const GETextureAtlas&) = delete;

    // Autoreleased atlases; null when the init fails.
    static GETextureAtlas* create(const char* file, unsigned int capacity);
    static GETextureAtlas* createWithTexture(GETexture2D* texture, unsigned int capacity);

    // The texture of an image file (through the texture cache); false when it cannot be loaded.
    bool initWithFile(const char* file, unsigned int capacity);
    // Room for `capacity` quads, all zero, none in use. False (logged) for a null texture, a capacity
    // above kMaxCapacity, or memory that cannot be had.
    bool initWithTexture(GETexture2D* texture, unsigned int capacity);

    // Quads in use: the highest index written plus one, at most the capacity.
    virtual unsigned int getTotalQuads() const { return m_totalQuads; }
    virtual unsigned int getCapacity() const { return m_capacity; }
    virtual GETexture2D* getTexture() const { return m_texture; }
    // Retains the new texture and releases the old one.
    virtual void setTexture(GETexture2D* texture);
    // The quad array, for callers that write quads in place: the whole array is uploaded at the next draw.
    virtual geV3F_C4B_T2F_Quad* getQuads();
    // Read-only access that marks nothing for upload.
    const geV3F_C4B_T2F_Quad* quads() const { return m_quads.get(); }
    const GLushort* indices() const { return m_indices.get(); }

    // Writes quad `index` (below the capacity, else refused and logged); the quads in use grow to include it.
    // Inline: a batch node writes every moved sprite's quad through it each frame.
    void updateQuad(const geV3F_C4B_T2F_Quad* quad, unsigned int index) {
        if (!quad) {
            refuseQuad("updateQuad", index);
            return;
        }
        if (geV3F_C4B_T2F_Quad* to = reserveQuad("updateQuad", index)) {
            *to = *quad;
        }
    }
    // Quad `index` (below the capacity, else refused, logged and null) for a caller that rewrites part of
    // it in place, such as a batched sprite's corners; the quads in use grow to include it and it goes up
    // at the next draw. Inline for the same reason as updateQuad.
    geV3F_C4B_T2F_Quad* quadForUpdate(unsigned int index) { return reserveQuad("quadForUpdate", index); }
    // Inserts a quad at `index` (at most the quads in use), moving the later ones up by one. Refused and
    // logged when the atlas is full or the index is beyond the quads in use.
    void insertQuad(const geV3F_C4B_T2F_Quad* quad, unsigned int index);
    // Removes quad `index`, moving the later ones down by one; nothing (logged) for an index not in use.
    void removeQuadAtIndex(unsigned int index);
    void removeAllQuads() { m_totalQuads = 0; }

    // Reallocates the arrays for `newCapacity` quads: the quads in use beyond it are dropped, new room is
    // zeroed, and both buffers are uploaded again. False (logged) for a capacity above kMaxCapacity; when
    // memory cannot be had the atlas is left empty with capacity 0 and the result is false.
    bool resizeCapacity(unsigned int newCapacity);

    // Draws every quad in use. The caller has set the program, its uniforms and the blend function.
    void drawQuads();
    // Draws `n` quads from `start` (a range beyond the capacity is cut to it). n = 0 issues no GL call.
    void drawNumberOfQuads(unsigned int n, unsigned int start);

    // Whether quads [start, start + n) all carry white, fully opaque vertex colours (true for none), so
    // that they can be drawn by a program that leaves the colours out. The answer is kept until a quad
    // is marked changed or another range is asked, so an unchanged atlas is not read again.
    bool areQuadsUntinted(unsigned int start, unsigned int n);

    // Uploads both arrays again, whole.
    void mapBuffers();
    // The GL context may have been lost in the background: new buffers and vertex-array object.
    void listenBackToForeground(GEObject* notification);

    // Quads changed since the last upload, as the half-open range [begin, end); empty when up to date.
    bool isDirty() const { return m_dirtyBegin < m_dirtyEnd; }
    unsigned int getDirtyBegin() const { return m_dirtyBegin; }
    unsigned int getDirtyEnd() const { return m_dirtyEnd; }

private:
    void setupIndices();
    void setupVBOandVAO();
    void deleteGLObjects();
    // Points the three vertex attributes into the bound vertex buffer.
    void setVertexAttribPointers();
    // Widens the range of quads to upload at the next draw.
    void markDirty(unsigned int begin, unsigned int end) {
        if (begin >= end) {
            return;
        }
        m_untintedKnown = false;
        if (m_dirtyBegin >= m_dirtyEnd) {
            m_dirtyBegin = begin;
            m_dirtyEnd = end;
            return;
        }
        if (begin < m_dirtyBegin) {
            m_dirtyBegin = begin;
        }
        if (end > m_dirtyEnd) {
            m_dirtyEnd = end;
        }
    }
    // Logs a write (`operation`) beyond the capacity.
    void refuseQuad(const char* operation, unsigned int index) const;
    // Quad `index` about to be written by `operation`: the quads in use grow to include it and it is
    // marked for upload; null, refused and logged, beyond the capacity.
    geV3F_C4B_T2F_Quad* reserveQuad(const char* operation, unsigned int index) {
        if (index >= m_capacity) {
            refuseQuad(operation, index);
            return nullptr;
        }
        if (index >= m_totalQuads) {
            m_totalQuads = index + 1;
        }
        markDirty(index, index + 1);
        return &m_quads[index];
    }
    void clearDirty();
    // Frees both arrays and leaves the atlas empty with capacity 0.
    void dropArrays();

    std::unique_ptr<GLushort[]> m_indices;
    GLuint m_vao = 0;
    GLuint m_buffers[2] = {0, 0}; // vertex buffer, index buffer
    unsigned int m_dirtyBegin = 0;
    unsigned int m_dirtyEnd = 0;
    unsigned int m_totalQuads = 0;
    unsigned int m_capacity = 0;
    GETexture2D* m_texture = nullptr;
    std::unique_ptr<geV3F_C4B_T2F_Quad[]> m_quads;
    bool m_observing = false;
    // The last answer of areQuadsUntinted and the range it was for, while no quad changed since.
    bool m_untintedKnown = false;
    bool m_untinted = false;
    unsigned int m_untintedStart = 0;
    unsigned int m_untintedCount = 0;
};

} // namespace ge
