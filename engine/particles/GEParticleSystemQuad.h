#pragma once
// GEParticleSystemQuad: the particle system that draws. Each living particle becomes one textured,
// coloured, possibly rotated square in a quad array that is uploaded to a GPU vertex buffer after every
// update and drawn with one indexed call. The system owns its quads, indices, buffers and vertex-array
// object; create functions return autoreleased systems.

#include "particles/GEParticleSystem.h"

#include <GLES2/gl2.h>

#include <memory>

namespace ge {

class GEParticleSystemQuad : public GEParticleSystem {
public:
    GEParticleSystemQuad();
    // Frees the arrays and deletes the GL buffers and vertex-array object.
    ~GEParticleSystemQuad() override;
    GEParticleSystemQuad(const GEParticleSystemQuad&) = delete;
    GEParticleSystemQuad& operator=(const GEParticleSystemQuad&) = delete;

    // A system loaded from a particle property list (initWithFile), or null when loading fails.
    static GEParticleSystemQuad* create(const char* plistFile);
    // An empty system of `numberOfParticles` (initWithTotalParticles), or null.
    static GEParticleSystemQuad* createWithTotalParticles(unsigned int numberOfParticles);

    // The particles, then the quads, indices, GL buffers and the "ShaderPositionTextureColor" program.
    // False when memory cannot be had; the creator releases the system.
    bool initWithTotalParticles(unsigned int numberOfParticles) override;

    // Up to the allocated capacity only the total changes. Beyond it every array is made anew at the
    // new size (capped at kGEParticleMaxTotal): the living particles are wiped and expire on the next
    // update, and the buffers are made again. Without memory the system stays as it was.
    void setTotalParticles(unsigned int total) override;

    // Shows the whole texture (setTextureWithRect over its content size); null removes the texture.
    void setTexture(GETexture2D* texture) override;
    // Shows the part `rect` (points) of `texture`. A texture with the GL name of the current one keeps
    // the current texture object and only changes the coordinates.
    void setTextureWithRect(GETexture2D* texture, const GERect& rect);
    // Gives every quad the coordinates of `rect` (points) in the current texture; the top of each
    // square shows the rectangle's first image row.
    void initTexCoordsWithRect(const GERect& rect);

    // Draws the quads of the living particles in one call; nothing without a texture.
    void draw() override;

    // Notification callback: makes the GL buffers again for a context that was lost in the background.
    void listenBackToForeground(GEObject* object);

    // The quad array (one per allocated particle) and the index array (six per allocated particle).
    const geV3F_C4B_T2F_Quad* getQuads() const { return m_pQuads.get(); }
    const GLushort* getIndices() const { return m_pIndices.get(); }

protected:
    // Writes the quad at the current particle index: the particle's colour (premultiplied when the
    // opacity modifies the colour) and its square of side `size` centred on `position`, turned
    // clockwise by its rotation.
    void updateQuadWithParticle(tGEParticle* particle, const geVertex2F& position) override;
    // Uploads the quads written by this update into the vertex buffer.
    void postStep() override;

private:
    // Zeroed quads and indices for the allocated capacity; false (with neither) without memory.
    bool allocateMemory();
    // Two triangles per quad: top-left, bottom-left, top-right and bottom-right, top-right, bottom-left.
    void setupIndices();
    void setupVBOandVAO();
    void deleteBuffers();
    // Binds the vertex buffer and points the three attribute arrays into it.
    void setAttributePointers();

    std::unique_ptr<geV3F_C4B_T2F_Quad[]> m_pQuads;
    std::unique_ptr<GLushort[]> m_pIndices;
    GLuint m_uVAOname = 0;
    GLuint m_pBuffersVBO[2] = {0, 0}; // vertices, indices
    // The texture rectangle shown, in points, kept so that quads made anew show it too.
    GERect m_tTextureRect;
};

} // namespace ge
