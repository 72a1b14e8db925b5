/*
 * Draws a node's picture as a mesh of tiles that can be bent. Initialisation ties a texture, a
 * grabber that renders into it and a shader program to a grid size, then has the subclass build
 * the mesh. In a frame, beforeDraw sends drawing into the texture, the node draws itself, and
 * afterDraw goes back to the screen and blits the mesh with that texture. Between frames tiles are
 * read and written in client memory, so a change shows at the next blit without an upload. The
 * rest mesh is kept apart from the drawn one, as the shape to deform from.
 */
#include "nodes/GEGrid.h"

#include "base/GELog.h"
#include "nodes/GEDirector.h"
#include "nodes/GENode.h"
#include "render/GECamera.h"
#include "render/GEGLProgram.h"
#include "render/GEGLStateCache.h"
#include "render/GEGrabber.h"
#include "render/GEMatrixStack.h"
#include "render/GEShaderCache.h"
#include "render/GETexture2D.h"

#include <algorithm>

namespace ge {

namespace {

// Four vertices per tile, numbered by 16-bit indices.
constexpr long kMaxTiles = 65536 / 4;

// Four corners of three floats each, with no padding: quadAt and setTile cast between the struct
// and plain floats and rely on this.
static_assert(sizeof(geQuad3) == 12 * sizeof(GLfloat), "a tile's quad is copied as the 12 floats of the mesh");

// The quad of tile number `tile` in a mesh; all zeros for -1.
geQuad3 quadAt(const std::vector<GLfloat>& vertices, int tile) {
    // Value-initialised, so the -1 that tileIndex gives for a cell outside the grid comes back as
    // zeros without reading the vector. Tile 5 starts at float 60.
    geQuad3 quad = {};
    if (tile >= 0) {
        const GLfloat* first = &vertices[static_cast<size_t>(tile) * 12];
        std::copy(first, first + 12, reinterpret_cast<GLfloat*>(&quad));
    }
    return quad;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// GEGridBase

GEGridBase::GEGridBase() = default;

// Each pointer is tested because initialisation can stop before the texture, grabber or program
// was taken.
GEGridBase::~GEGridBase() {
    if (m_texture) {
        m_texture->release();
    }
    if (m_grabber) {
        m_grabber->release();
    }
    if (m_shaderProgram) {
        m_shaderProgram->release();
    }
}

bool GEGridBase::initWithSize(const geGridSize& gridSize, GETexture2D* texture, bool flipped) {
    // The limit keeps the last index within GLushort: 128 x 128 cells are 16384 tiles, whose
    // highest vertex is 16383 * 4 + 3 = 65535.
    if (gridSize.x < 1 || gridSize.y < 1 || static_cast<long>(gridSize.x) * gridSize.y > kMaxTiles) {
        GELog("GEGridBase: a grid of %d x %d cells cannot be drawn (1 to %ld tiles)", gridSize.x, gridSize.y,
              kMaxTiles);
        return false;
    }
    if (!texture) {
        GELog("GEGridBase: no texture to draw through");
        return false;
    }
    m_active = false;
    m_reuseGrid = 0;
    m_gridSize = gridSize;
    // Retained before the old one is released, so passing in the texture the grid already holds
    // does not free it.
    texture->retain();
    if (m_texture) {
        m_texture->release();
    }
    m_texture = texture;
    m_isTextureFlipped = flipped;

    // A content size of 480 x 320 cut into 16 x 10 cells gives steps of 30 x 32.
    const GESize content = m_texture->getContentSize();
    m_step = GEPoint(content.width / static_cast<float>(gridSize.x), content.height / static_cast<float>(gridSize.y));

    // The old grabber stays in place until the new one has accepted the texture. On failure the
    // grid already holds the new texture, and the destructor releases it.
    GEGrabber* grabber = GEGrabber::create();
    if (!grabber || !grabber->grab(m_texture)) {
        return false;
    }
    grabber->retain();
    if (m_grabber) {
        m_grabber->release();
    }
    m_grabber = grabber;

    // Held, so that a grid outliving a purge of the shader cache still draws.
    GEGLProgram* program = GEShaderCache::sharedShaderCache()->programForKey(kGEShader_PositionTexture);
    // A missing program does not fail initialisation; the tiled grid's blit then draws nothing.
    if (program) {
        program->retain();
    }
    if (m_shaderProgram) {
        m_shaderProgram->release();
    }
    m_shaderProgram = program;
    // Comes last because the tiled grid's override reads the texture, grid size, step and flip
    // flag set above.
    calculateVertexPoints();
    return true;
}

bool GEGridBase::initWithSize(const geGridSize& gridSize) {
    const GESize window = GEDirector::sharedDirector()->getWinSizeInPixels();
    const unsigned int pixelsWide = static_cast<unsigned int>(window.width);
    const unsigned int pixelsHigh = static_cast<unsigned int>(window.height);
    if (pixelsWide == 0 || pixelsHigh == 0) {
        GELog("GEGridBase: the window has no size to draw a grid of");
        return false;
    }
    GETexture2D* texture = new GETexture2D();
    // A window of 960 x 640 pixels gets a 1024 x 1024 texture whose content size covers just the
    // 960 x 640 in use.
    const bool made =
        texture->initWithZeros(kGETexture2DPixelFormat_RGBA8888, geNextPOT(pixelsWide), geNextPOT(pixelsHigh),
                               GESize(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh)));
    const bool initialised = made && initWithSize(gridSize, texture, false);
    // Gives up the reference from new. On success the grid keeps the one it took in initWithSize;
    // if the texture was not made or was refused before that, this frees it.
    texture->release();
    return initialised;
}

void GEGridBase::blit() {}

void GEGridBase::reuse() {}

void GEGridBase::calculateVertexPoints() {}

void GEGridBase::setActive(bool active) {
    m_active = active;
    if (!active) {
        GEDirector* director = GEDirector::sharedDirector();
        // Passing the current value back in looks idle but makes the director load its matrices
        // again, replacing those set2DProjection left behind.
        director->setProjection(director->getProjection());
    }
}

void GEGridBase::set2DProjection() {
    GEDirector* director = GEDirector::sharedDirector();
    // The viewport covers the texture's content in pixels; the projection maps the window's points
    // onto it, so a point lands on the pixel it would cover on screen.
    const GESize pixels = director->getWinSizeInPixels();
    const GESize points = director->getWinSize();
    // At a content scale of 2, a window of 480 x 320 points gets a viewport of 960 x 640, and the
    // point (10, 10) lands on pixel (20, 20).
    glViewport(0, 0, static_cast<GLsizei>(pixels.width), static_cast<GLsizei>(pixels.height));
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadIdentity();
    kmMat4 orthographic;
    kmMat4OrthographicProjection(&orthographic, 0.0f, points.width, 0.0f, points.height, -1.0f, 1.0f);
    kmGLMultMatrix(&orthographic);
    // Model-view is left as the current matrix, so the transforms of the nodes drawn next go there
    // and not into the projection.
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
    geSetProjectionMatrixDirty();
}

void GEGridBase::beforeDraw() {
    // Remembered for afterDraw. set2DProjection writes to the matrix stack directly and leaves the
    // director's own projection setting as it was.
    m_directorProjection = GEDirector::sharedDirector()->getProjection();
    set2DProjection();
    m_grabber->beforeRender(m_texture);
}

void GEGridBase::afterDraw(GENode* target) {
    // The grabber must let go of the texture first: the mesh samples it, and a texture cannot be
    // drawn into and read from in the same draw.
    m_grabber->afterRender(m_texture);
    GEDirector::sharedDirector()->setProjection(m_directorProjection);

    // The node's own transform left its camera out while the grid was active: it moves the picture.
    GECamera* camera = target->getCamera();
    // Moving to the anchor and back makes the camera act about the node's anchor point instead of
    // the origin. A camera that is not dirty adds nothing to the matrix.
    if (camera->isDirty()) {
        const GEPoint& anchor = target->getAnchorPointInPoints();
        kmGLTranslatef(anchor.x, anchor.y, 0.0f);
        camera->locate();
        kmGLTranslatef(-anchor.x, -anchor.y, 0.0f);
    }
    // blit binds no texture itself, so this has to come before it.
    geGLBindTexture2D(m_texture->getName());
    blit();
}

// ---------------------------------------------------------------------------------------------
// GETiledGrid3D

GETiledGrid3D* GETiledGrid3D::create(const geGridSize& gridSize) {
    GETiledGrid3D* grid = new GETiledGrid3D();
    return finishCreate(grid, grid->initWithSize(gridSize));
}

// Lays every tile out flat and overwrites any deformation, in the drawn mesh and the rest mesh
// alike. Tiles share no vertices, even along a common edge, so each can move away from its
// neighbours.
void GETiledGrid3D::calculateVertexPoints() {
    const float width = static_cast<float>(m_texture->getPixelsWide());
    const float height = static_cast<float>(m_texture->getPixelsHigh());
    const float imageHeight = m_texture->getContentSizeInPixels().height;
    // Vertices are in points, texture coordinates in pixels of the texture.
    const float scale = GEDirector::sharedDirector()->getContentScaleFactor();
    const size_t tiles = getTileCount();

    m_texCoordinates.assign(tiles * 8, 0.0f);
    m_vertices.assign(tiles * 12, 0.0f);
    m_indices.assign(tiles * 6, 0);

    for (int x = 0; x < m_gridSize.x; ++x) {
        for (int y = 0; y < m_gridSize.y; ++y) {
            // In a grid 4 wide and 3 high, cell (2, 1) is tile 2 * 3 + 1 = 7: its vertices start
            // at float 84, its texture coordinates at 56 and its indices at 42. tileIndex must use
            // the same formula.
            const size_t tile = static_cast<size_t>(x) * m_gridSize.y + y;
            const float x1 = static_cast<float>(x) * m_step.x;
            const float x2 = x1 + m_step.x;
            const float y1 = static_cast<float>(y) * m_step.y;
            const float y2 = y1 + m_step.y;

            GLfloat* vertex = &m_vertices[tile * 12];
            const GLfloat corners[12] = {x1, y1, 0.0f, x2, y1, 0.0f, x1, y2, 0.0f, x2, y2, 0.0f};
            std::copy(corners, corners + 12, vertex);

            float u1 = x1 * scale;
            float u2 = x2 * scale;
            float v1 = y1 * scale;
            float v2 = y2 * scale;
            // Mirrored within the image and not the whole texture, whose height may include
            // padding. With an image 640 high, rows 0 to 64 become 640 to 576.
            if (m_isTextureFlipped) {
                v1 = imageHeight - v1;
                v2 = imageHeight - v2;
            }
            // Divided by the full texture size, padding included: with 32-point steps, a scale of
            // 1 and a texture 1024 wide, column 2 runs from 64 / 1024 = 0.0625 to 96 / 1024 =
            // 0.09375.
            const GLfloat coords[8] = {u1 / width, v1 / height, u2 / width, v1 / height,
                                       u1 / width, v2 / height, u2 / width, v2 / height};
            std::copy(coords, coords + 8, &m_texCoordinates[tile * 8]);

            // Two triangles share the diagonal from bottom-right to top-left. Tile 7 begins at
            // vertex 28 and gets 28, 29, 30 and 29, 30, 31.
            const GLushort first = static_cast<GLushort>(tile * 4);
            const GLushort indices[6] = {first,
                                         static_cast<GLushort>(first + 1),
                                         static_cast<GLushort>(first + 2),
                                         static_cast<GLushort>(first + 1),
                                         static_cast<GLushort>(first + 2),
                                         static_cast<GLushort>(first + 3)};
            std::copy(indices, indices + 6, &m_indices[tile * 6]);
        }
    }
    m_originalVertices = m_vertices;
}

void GETiledGrid3D::blit() {
    if (!m_shaderProgram) {
        return;
    }
    m_shaderProgram->use();
    m_shaderProgram->setUniformsForBuiltins();
    // The texture holds a picture drawn over transparent black (premultiplied): what is not covered by
    // a tile, or was transparent in the picture, shows what lies below.
    geGLEnable(GE_GL_BLEND);
    geGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    geGLEnableClientVertexAttribs(kGEVertexAttribFlagPosition | kGEVertexAttribFlagTexCoords);
    // The indices come from client memory.
    geGLBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // A stride of 0 means tightly packed. GL reads these vectors during glDrawElements, so they
    // must not be resized between here and that call.
    glVertexAttribPointer(kGEVertexAttribPosition, 3, GL_FLOAT, GL_FALSE, 0, m_vertices.data());
    glVertexAttribPointer(kGEVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, 0, m_texCoordinates.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_indices.size()), GL_UNSIGNED_SHORT, m_indices.data());
    g_numberOfDraws++;
}

void GETiledGrid3D::reuse() {
    // The count is how many more times the mesh may be taken over: after setReuseGrid(2), two
    // calls copy the drawn mesh and a third changes nothing.
    if (m_reuseGrid > 0) {
        m_originalVertices = m_vertices;
        --m_reuseGrid;
    }
}

int GETiledGrid3D::tileIndex(const geGridSize& pos, const char* caller) const {
    // Both axes are checked, since a bad y could still give a number inside the mesh: in a grid 3
    // high, cell (0, 3) would reach tile 3, which is cell (1, 0).
    if (pos.x < 0 || pos.y < 0 || pos.x >= m_gridSize.x || pos.y >= m_gridSize.y) {
        GELog("GETiledGrid3D::%s: cell (%d, %d) lies outside the %d x %d grid", caller, pos.x, pos.y, m_gridSize.x,
              m_gridSize.y);
        return -1;
    }
    return pos.x * m_gridSize.y + pos.y;
}

geQuad3 GETiledGrid3D::restTile(const geGridSize& pos) const {
    return quadAt(m_originalVertices, tileIndex(pos, "restTile"));
}

geQuad3 GETiledGrid3D::getTile(const geGridSize& pos) const {
    return quadAt(m_vertices, tileIndex(pos, "getTile"));
}

void GETiledGrid3D::setTile(const geGridSize& pos, const geQuad3& coords) {
    const int tile = tileIndex(pos, "setTile");
    if (tile < 0) {
        return;
    }
    const GLfloat* source = reinterpret_cast<const GLfloat*>(&coords);
    // Writes to the drawn mesh alone; restTile goes on returning the undeformed quad until reuse
    // or a rebuild replaces the rest mesh.
    std::copy(source, source + 12, &m_vertices[static_cast<size_t>(tile) * 12]);
}

} // namespace ge
