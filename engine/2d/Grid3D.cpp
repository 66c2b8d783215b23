/*
 * Draws a texture through a mesh of shared points that effects can bend. calculateVertexPoints
 * fills the position, texture coordinate and index arrays from the grid size, area and step set by
 * GridBase, and blit hands those arrays to OpenGL. GridBase::afterDraw calls beforeBlit, blit and
 * afterBlit in that order, the outer two switching depth testing on and back when it is asked for.
 * A second copy of the positions serves effects as their starting shape.
 */
#include "2d/Grid3D.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <new>

#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/StateBlock.h"
#include "renderer/Texture2D.h"

namespace gx {

Grid3D* Grid3D::create(const Size& gridSize) {
    return createGrid<Grid3D>(gridSize);
}

Grid3D* Grid3D::create(const Size& gridSize, const Rect& rect) {
    return createGrid<Grid3D>(gridSize, rect);
}

Grid3D* Grid3D::create(const Size& gridSize, Texture2D* texture, bool flipped) {
    return createGrid<Grid3D>(gridSize, texture, flipped);
}

Grid3D* Grid3D::create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect) {
    return createGrid<Grid3D>(gridSize, texture, flipped, rect);
}

void Grid3D::beforeBlit() {
    if (!_needDepthTestForBlit)
        return;
    // The old state is read before it is overwritten, for afterBlit to put back. The depth flag
    // must therefore not change between the two calls.
    _oldDepthTestValue = glIsEnabled(GL_DEPTH_TEST) != GL_FALSE;
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    _oldDepthWriteValue = depthWrite != GL_FALSE;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    // The default state block is given the same values, so its record agrees with what was just
    // set in OpenGL.
    if (RenderState::StateBlock* block = RenderState::StateBlock::getDefault()) {
        block->setDepthTest(true);
        block->setDepthWrite(true);
    }
}

void Grid3D::afterBlit() {
    if (!_needDepthTestForBlit)
        return;
    if (_oldDepthTestValue)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(_oldDepthWriteValue ? GL_TRUE : GL_FALSE);
    if (RenderState::StateBlock* block = RenderState::StateBlock::getDefault()) {
        block->setDepthTest(_oldDepthTestValue);
        block->setDepthWrite(_oldDepthWriteValue);
    }
}

void Grid3D::blit() {
    const int n = static_cast<int>(_gridSize.width * _gridSize.height);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    // The mesh lives in client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // With no buffer bound, the pointers below are read as memory addresses; with one bound they
    // would be taken as offsets into it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _vertices.get());
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0,
                          _texCoordinates.get());
    // Two triangles a cell: a 4 x 3 grid draws 12 * 6 = 72 indices. The texture is the one
    // afterDraw has already bound.
    glDrawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_SHORT, _indices.get());
}

// Makes the current, bent positions the new originals, so a following effect starts from them.
// Each call uses up one of the counted reuses.
void Grid3D::reuse() {
    if (_reuseGrid <= 0)
        return;
    const std::size_t points = static_cast<std::size_t>((_gridSize.width + 1) * (_gridSize.height + 1));
    std::memcpy(_originalVertices.get(), _vertices.get(), points * 3 * sizeof(float));
    --_reuseGrid;
}

// Rebuilds the mesh flat: points moved by setVertex are lost, and pointers got earlier from
// getTexCoordinates or getIndices become invalid.
void Grid3D::calculateVertexPoints() {
    // Coordinates are divided by the full pixel size, which may exceed the content: x = 480 in a
    // 512-pixel-wide texture gives 0.9375.
    const float width = static_cast<float>(_texture->getPixelsWide());
    const float height = static_cast<float>(_texture->getPixelsHigh());
    const float imageH = _texture->getContentSizeInPixels().height;
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);

    const std::size_t points = static_cast<std::size_t>((columns + 1) * (rows + 1));
    _vertices.reset(new float[points * 3]());
    _originalVertices.reset(new float[points * 3]());
    _texCoordinates.reset(new float[points * 2]());
    _indices.reset(new unsigned short[static_cast<std::size_t>(columns * rows * 6)]());

    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            // Cells are numbered row by row but points column by column, as in pointIndex. In a 4
            // x 3 grid, cell (1, 2) is number 9, with points a = 6, b = 10, c = 11 and d = 7.
            const int cell = y * columns + x;
            const float x1 = x * _step.x + _gridRect.origin.x;
            const float x2 = x1 + _step.x;
            const float y1 = y * _step.y + _gridRect.origin.y;
            const float y2 = y1 + _step.y;

            const int a = x * (rows + 1) + y;
            const int b = (x + 1) * (rows + 1) + y;
            const int c = (x + 1) * (rows + 1) + (y + 1);
            const int d = x * (rows + 1) + (y + 1);

            // Both triangles share the diagonal b-d and wind the same way.
            const int cellIndices[6] = {a, b, d, b, c, d};
            for (int i = 0; i < 6; ++i)
                _indices[static_cast<std::size_t>(cell * 6 + i)] =
                    static_cast<unsigned short>(cellIndices[i]);

            const int corners[4] = {a, b, c, d};
            const float xs[4] = {x1, x2, x2, x1};
            const float ys[4] = {y1, y1, y2, y2};
            for (int i = 0; i < 4; ++i) {
                float* vertex = &_vertices[static_cast<std::size_t>(corners[i]) * 3];
                vertex[0] = xs[i];
                vertex[1] = ys[i];
                vertex[2] = 0.0f;
                float* tex = &_texCoordinates[static_cast<std::size_t>(corners[i]) * 2];
                tex[0] = xs[i] / width;
                // Flipping mirrors within the content height, not the texture height: with content
                // 320 in a texture 512 high, y = 0 maps to 0.625 and y = 320 to 0.
                tex[1] = (_isTextureFlipped ? imageH - ys[i] : ys[i]) / height;
            }
        }
    }
    std::memcpy(_originalVertices.get(), _vertices.get(), points * 3 * sizeof(float));
}

} // namespace gx
