#pragma once

#include <memory>

#include "2d/GridBase.h"
#include "math/Vec3.h"

namespace gx {

// Four corners of a tile: bottom-left, bottom-right, top-left, top-right.
struct Quad3 {
    Vec3 bl;
    Vec3 br;
    Vec3 tl;
    Vec3 tr;
};

// A grid of columns x rows separate tiles, numbered column by column, that can move apart.
class TiledGrid3D : public GridBase {
public:
    static TiledGrid3D* create(const Size& gridSize);
    static TiledGrid3D* create(const Size& gridSize, const Rect& rect);
    static TiledGrid3D* create(const Size& gridSize, Texture2D* texture, bool flipped);
    static TiledGrid3D* create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

    TiledGrid3D() = default;
    ~TiledGrid3D() override = default;

    // The tile at column x, row y.
    Quad3 getTile(const Vec2& position) const;
    Quad3 getOriginalTile(const Vec2& position) const;
    void setTile(const Vec2& position, const Quad3& quad);

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    // The mesh as built: 2 floats per corner, 6 indices per tile.
    const float* getTexCoordinates() const { return _texCoordinates.get(); }
    const unsigned short* getIndices() const { return _indices.get(); }

protected:
    int tileIndex(const Vec2& position) const;

    std::unique_ptr<float[]> _texCoordinates;
    std::unique_ptr<float[]> _vertices;
    std::unique_ptr<float[]> _originalVertices;
    std::unique_ptr<unsigned short[]> _indices;
};

} // namespace gx
