#pragma once
// Grids: while a node's grid is active, the node and its children are drawn into the grid's texture
// (through the grid's grabber), and the grid then draws that texture as a mesh whose corners grid
// actions move. GETiledGrid3D is the one kind of grid: one independent quad (tile) per cell. A grid
// owns its grabber and mesh and retains its texture and program; the node it is set on retains the
// grid. create() returns an autoreleased grid, null (logged) when the texture or framebuffer cannot be
// made.

#include "base/GEGeometry.h"
#include "base/GEObject.h"
#include "render/GETypes.h"

#include <GLES2/gl2.h>

#include <vector>

namespace ge {

class GEGLProgram;
class GEGrabber;
class GENode;
class GETexture2D;

// A number of cells across (x) and up (y), or a cell's position in a grid.
struct geGridSize {
    int x = 0;
    int y = 0;

    bool operator==(const geGridSize& other) const { return x == other.x && y == other.y; }
    bool operator!=(const geGridSize& other) const { return !(*this == other); }
};

// The four corners of a tile: bottom-left, bottom-right, top-left, top-right.
struct geQuad3 {
    geVertex3F bl;
    geVertex3F br;
    geVertex3F tl;
    geVertex3F tr;
};

class GEGridBase : public GEObject {
public:
    ~GEGridBase() override;

    // A grid over `texture` (retained) of gridSize cells, each the texture's content size ÷ the grid
    // size. False (logged) for a grid size below 1 × 1 or of more tiles than 16-bit indices reach, and
    // when no framebuffer can draw into the texture.
    bool initWithSize(const geGridSize& gridSize, GETexture2D* texture, bool flipped);
    // The same over a new transparent texture as large as the window, each side rounded up to a power
    // of two. False (logged) when that texture cannot be made.
    bool initWithSize(const geGridSize& gridSize);

    // Draws the mesh with the grid's texture.
    virtual void blit();
    // Makes the drawn mesh the new rest mesh when the grid is kept for another action.
    virtual void reuse();
    // Builds the mesh: every tile at rest.
    virtual void calculateVertexPoints();

    bool isActive() const { return m_active; }
    // Switching the grid off loads the director's projection again (the grid's drawing changed it).
    void setActive(bool active);
    int getReuseGrid() const { return m_reuseGrid; }
    void setReuseGrid(int reuseGrid) { m_reuseGrid = reuseGrid; }
    const geGridSize& getGridSize() const { return m_gridSize; }
    // The size of one cell in points.
    const GEPoint& getStep() const { return m_step; }
    GETexture2D* getTexture() const { return m_texture; }
    bool isTextureFlipped() const { return m_isTextureFlipped; }

    // Called by the node's visit: everything drawn from beforeDraw to afterDraw goes into the texture,
    // under a 2-D projection of the window; afterDraw restores the director's projection, applies the
    // target's camera when it moved, and draws the mesh.
    void beforeDraw();
    void afterDraw(GENode* target);

protected:
    GEGridBase();
    // A viewport and orthographic projection covering the window, with an identity model-view.
    void set2DProjection();

    bool m_active = false;
    int m_reuseGrid = 0;
    geGridSize m_gridSize;
    GETexture2D* m_texture = nullptr;
    GEPoint m_step;
    GEGrabber* m_grabber = nullptr;
    bool m_isTextureFlipped = false;
    GEGLProgram* m_shaderProgram = nullptr;
    int m_directorProjection = 0;
};

// One quad per cell. Tiles are stored column by column: the tile of cell (x, y) is number
// x × grid height + y.
class GETiledGrid3D : public GEGridBase {
public:
    static GETiledGrid3D* create(const geGridSize& gridSize);

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    // The tile's undeformed quad; all zeros (logged) for a cell outside the grid.
    geQuad3 restTile(const geGridSize& pos) const;
    // The quad drawn for the tile; all zeros (logged) for a cell outside the grid.
    geQuad3 getTile(const geGridSize& pos) const;
    // Sets the quad drawn for the tile; a cell outside the grid is logged and ignored.
    void setTile(const geGridSize& pos, const geQuad3& coords);

    unsigned int getTileCount() const { return static_cast<unsigned int>(m_gridSize.x * m_gridSize.y); }
    unsigned int getIndexCount() const { return static_cast<unsigned int>(m_indices.size()); }

private:
    // The tile number of a cell, or -1 (logged) outside the grid.
    int tileIndex(const geGridSize& pos, const char* caller) const;

    std::vector<GLfloat> m_texCoordinates;
    std::vector<GLfloat> m_vertices;
    std::vector<GLfloat> m_originalVertices;
    std::vector<GLushort> m_indices;
};

} // namespace ge
