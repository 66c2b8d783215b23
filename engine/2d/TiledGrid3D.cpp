/*
 * Builds and draws a textured mesh of separate tiles. calculateVertexPoints must run first, since
 * it allocates the arrays that tile access, blit and reuse work on; it needs _texture, _step and
 * _gridRect to be set. setTile then changes _vertices and blit draws them, while _originalVertices
 * keeps the starting shape until reuse copies the current one over it. Tile access and the mesh
 * builder must agree on the column-by-column order.
 */
#include "2d/TiledGrid3D.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace gx {

TiledGrid3D* TiledGrid3D::create(const Size& gridSize) {
    return createGrid<TiledGrid3D>(gridSize);
}

TiledGrid3D* TiledGrid3D::create(const Size& gridSize, const Rect& rect) {
    return createGrid<TiledGrid3D>(gridSize, rect);
}

TiledGrid3D* TiledGrid3D::create(const Size& gridSize, Texture2D* texture, bool flipped) {
    return createGrid<TiledGrid3D>(gridSize, texture, flipped);
}

TiledGrid3D* TiledGrid3D::create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect) {
    return createGrid<TiledGrid3D>(gridSize, texture, flipped, rect);
}

// In a grid 3 rows high, column 2, row 1 is tile 3 * 2 + 1 = 7, whose floats start at 84. The
// position must hold whole numbers inside the grid: x 0.5 would give 1.5, cut to tile 1.
int TiledGrid3D::tileIndex(const Vec2& position) const {
    return static_cast<int>(_gridSize.height * position.x + position.y);
}

namespace {

// Reads one tile's 12 floats, x, y and z per corner, in the order bottom-left, bottom-right,
// top-left, top-right. setTile writes the same order.
Quad3 readTile(const float* corners) {
    Quad3 quad;
    Vec3* out[4] = {&quad.bl, &quad.br, &quad.tl, &quad.tr};
    for (int i = 0; i < 4; ++i)
        *out[i] = Vec3(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
    return quad;
}

} // namespace

Quad3 TiledGrid3D::getTile(const Vec2& position) const {
    return readTile(&_vertices[static_cast<std::size_t>(tileIndex(position)) * 12]);
}

Quad3 TiledGrid3D::getOriginalTile(const Vec2& position) const {
    return readTile(&_originalVertices[static_cast<std::size_t>(tileIndex(position)) * 12]);
}

// Changes only _vertices, so getOriginalTile still returns the earlier corners and the next blit
// draws the new ones.
void TiledGrid3D::setTile(const Vec2& position, const Quad3& quad) {
    float* corners = &_vertices[static_cast<std::size_t>(tileIndex(position)) * 12];
    const Vec3* in[4] = {&quad.bl, &quad.br, &quad.tl, &quad.tr};
    for (int i = 0; i < 4; ++i) {
        corners[i * 3] = in[i]->x;
        corners[i * 3 + 1] = in[i]->y;
        corners[i * 3 + 2] = in[i]->z;
    }
}

void TiledGrid3D::blit() {
    const int n = static_cast<int>(_gridSize.width * _gridSize.height);
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    // The mesh lives in client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // With a buffer bound, GL would read the pointers passed below as offsets into that buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _vertices.get());
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0,
                          _texCoordinates.get());
    glDrawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_SHORT, _indices.get());
    if (Renderer* renderer = Renderer::current()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(n * 6);
    }
}

void TiledGrid3D::reuse() {
    // _reuseGrid counts the copies still wanted; each call that copies uses up one. Afterwards
    // getOriginalTile returns the corners as they had been moved.
    if (_reuseGrid <= 0)
        return;
    const std::size_t tiles = static_cast<std::size_t>(_gridSize.width * _gridSize.height);
    std::memcpy(_originalVertices.get(), _vertices.get(), tiles * 12 * sizeof(float));
    --_reuseGrid;
}

void TiledGrid3D::calculateVertexPoints() {
    const float width = static_cast<float>(_texture->getPixelsWide());
    const float height = static_cast<float>(_texture->getPixelsHigh());
    const float imageH = _texture->getContentSizeInPixels().height;
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);

    const std::size_t tiles = static_cast<std::size_t>(columns * rows);
    // The old arrays are freed here, so pointers obtained earlier from getTexCoordinates and
    // getIndices must be fetched again.
    _vertices.reset(new float[tiles * 12]());
    _originalVertices.reset(new float[tiles * 12]());
    _texCoordinates.reset(new float[tiles * 8]());
    _indices.reset(new unsigned short[tiles * 6]());

    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            const std::size_t tile = static_cast<std::size_t>(x * rows + y);
            // With a step of 32 and an origin of 0, column 2 spans 64 to 96. Neighbouring tiles
            // repeat the corners they have in common, which lets each tile move by itself.
            const float x1 = x * _step.x + _gridRect.origin.x;
            const float x2 = x1 + _step.x;
            const float y1 = y * _step.y + _gridRect.origin.y;
            const float y2 = y1 + _step.y;
            const float xs[4] = {x1, x2, x1, x2};
            const float ys[4] = {y1, y1, y2, y2};
            for (std::size_t i = 0; i < 4; ++i) {
                float* vertex = &_vertices[(tile * 4 + i) * 3];
                vertex[0] = xs[i];
                vertex[1] = ys[i];
                vertex[2] = 0.0f;
                float* tex = &_texCoordinates[(tile * 4 + i) * 2];
                tex[0] = xs[i] / width;
                // A flipped texture is measured down from the image height, which can be less than
                // the texture height: with 320 and 512, y 0 gives 0.625 and y 320 gives 0.
                tex[1] = (_isTextureFlipped ? imageH - ys[i] : ys[i]) / height;
            }
        }
    }
    for (std::size_t i = 0; i < tiles; ++i) {
        // The tile's two triangles share the bottom-right to top-left diagonal. A 16-bit index
        // reaches corner 65535, so a mesh can have at most 16384 tiles.
        const unsigned short first = static_cast<unsigned short>(i * 4);
        const unsigned short tileIndices[6] = {first,
                                               static_cast<unsigned short>(first + 1),
                                               static_cast<unsigned short>(first + 2),
                                               static_cast<unsigned short>(first + 1),
                                               static_cast<unsigned short>(first + 2),
                                               static_cast<unsigned short>(first + 3)};
        std::memcpy(&_indices[i * 6], tileIndices, sizeof(tileIndices));
    }
    std::memcpy(_originalVertices.get(), _vertices.get(), tiles * 12 * sizeof(float));
}

} // namespace gx
