#pragma once

#include <cstddef>
#include <memory>

#include "2d/GridBase.h"
#include "math/Vec3.h"

namespace gx {

// A grid whose (columns + 1) x (rows + 1) points are shared by neighbouring cells, so the
// picture bends as a whole. Grid effects move the points with setVertex.
class Grid3D : public GridBase {
public:
    static Grid3D* create(const Size& gridSize);
    static Grid3D* create(const Size& gridSize, const Rect& rect);
    static Grid3D* create(const Size& gridSize, Texture2D* texture, bool flipped);
    static Grid3D* create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

    Grid3D() = default;
    ~Grid3D() override = default;

    // The point at column x, row y (x in [0, columns], y in [0, rows]). Inline: grid effects
    // read and write every point on every frame.
    Vec3 getVertex(const Vec2& position) const {
        const float* p = &_vertices[static_cast<std::size_t>(pointIndex(position)) * 3];
        return Vec3(p[0], p[1], p[2]);
    }
    Vec3 getOriginalVertex(const Vec2& position) const {
        const float* p = &_originalVertices[static_cast<std::size_t>(pointIndex(position)) * 3];
        return Vec3(p[0], p[1], p[2]);
    }
    void setVertex(const Vec2& position, const Vec3& vertex) {
        float* p = &_vertices[static_cast<std::size_t>(pointIndex(position)) * 3];
        p[0] = vertex.x;
        p[1] = vertex.y;
        p[2] = vertex.z;
    }

    // Depth testing and writing on while the mesh draws.
    void setNeedDepthTestForBlit(bool need) { _needDepthTestForBlit = need; }
    bool getNeedDepthTestForBlit() const { return _needDepthTestForBlit; }

    void beforeBlit() override;
    void afterBlit() override;
    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    // The mesh as built: 2 floats per point, 3 floats per point, 6 indices per cell.
    const float* getTexCoordinates() const { return _texCoordinates.get(); }
    const unsigned short* getIndices() const { return _indices.get(); }

protected:
    int pointIndex(const Vec2& position) const {
        return static_cast<int>(position.x * (_gridSize.height + 1) + position.y);
    }

    std::unique_ptr<float[]> _texCoordinates;
    std::unique_ptr<float[]> _vertices;
    std::unique_ptr<float[]> _originalVertices;
    std::unique_ptr<unsigned short[]> _indices;
    bool _needDepthTestForBlit = false;
    bool _oldDepthTestValue = false;
    bool _oldDepthWriteValue = false;
};

} // namespace gx
