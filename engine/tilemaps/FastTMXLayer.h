#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "2d/Node.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "base/Value.h"
#include "math/Mat4.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/VertexTypes.h"

namespace gx {

class IndexBuffer;
class Primitive;
class Sprite;
class Texture2D;
class TMXLayerInfo;
class TMXMapInfo;
class TMXTilesetInfo;
class VertexBuffer;
class VertexData;

namespace experimental {

// One tile layer of the fast tile map. Every non-empty cell is a quad built once into a
// vertex buffer; each frame in which the view or the node moved, the cells in view are
// culled and the indices of their quads written grouped by vertex z, one draw per z.
// Quads are kept in blocks of kQuadsPerBlock so every index fits in 16 bits; each block has
// its own buffers and draws. Cells fetched with getTileAt leave the buffers and become child
// sprites. Positions are tile coordinates (column, row), row 0 the first row of the file.
// FastTMXLayer.cpp holds set-up and the tile operations, FastTMXLayerDraw.cpp the quads,
// culling and drawing.
class TMXLayer : public Node {
public:
    // Four vertices per quad and 16-bit indices.
    static constexpr int kQuadsPerBlock = 16384;

    static TMXLayer* create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    TMXLayer();
    ~TMXLayer() override;

    // False only without a tileset, layer or map record; a tileset image that cannot be
    // loaded leaves the layer without a texture, and it draws nothing.
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    // Reads the tileset image size and the layer's internal properties; run once after creation.
    void setupTiles();

    // The cell as a child sprite, made on first request; the cell then leaves the buffers.
    // Null for an empty cell, a position outside the layer or a layer without a texture.
    Sprite* getTileAt(const Vec2& tileCoordinate);
    // The gid without its flags (of the fetched sprite for a fetched cell); the flags go
    // to `flags` when given. 0 outside the layer.
    std::uint32_t getTileGIDAt(const Vec2& tileCoordinate, std::uint32_t* flags = nullptr);
    void setTileGID(std::uint32_t gid, const Vec2& tileCoordinate);
    void setTileGID(std::uint32_t gid, const Vec2& tileCoordinate, std::uint32_t flags);
    void removeTileAt(const Vec2& tileCoordinate);
    // In points, through the tile-to-node transform.
    Vec2 getPositionAt(const Vec2& tileCoordinate);
    void setupTileSprite(Sprite* sprite, const Vec2& tileCoordinate, std::uint32_t gid);
    // A null value when the layer has no such property.
    Value getProperty(const std::string& propertyName) const;

    const std::string& getLayerName() const { return _layerName; }
    void setLayerName(const std::string& layerName) { _layerName = layerName; }
    const Size& getLayerSize() const { return _layerSize; }
    // The cells are laid out, and their quads keyed, by the size they came with: a layer
    // holding cells refuses another size (false, with a log line); one without cells takes
    // any size, which the cells it is given next must fill.
    bool setLayerSize(const Size& size);
    const Size& getMapTileSize() const { return _mapTileSize; }
    void setMapTileSize(const Size& size) { _mapTileSize = size; }
    int getLayerOrientation() const { return _layerOrientation; }
    void setLayerOrientation(int orientation) { _layerOrientation = orientation; }
    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }
    TMXTilesetInfo* getTileSet() const { return _tileSet.get(); }
    void setTileSet(TMXTilesetInfo* info);

    std::string getDescription() const override;
    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    // The layer's opacity is in its quads' colours.
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;

protected:
    // A fetched tile sprite that leaves, by any route (a changed tag too), leaves its cell
    // empty.
    void onChildDetached(Node* child) override;

    // The quads of up to kQuadsPerBlock cells with the buffers and draws that show them.
    struct Block {
        Block();
        ~Block();

        RefPtr<VertexBuffer> vertexBuffer;
        RefPtr<VertexData> vertexData;
        RefPtr<IndexBuffer> indexBuffer;
        // Quad slots of the buffers.
        int capacity = 0;
        // Vertex z to the first index slot (in quads) of that z.
        std::map<int, int> zOffsets;
        // Vertex z to the quads of that z in view, as culled last (0 for none).
        std::unordered_map<int, int> zCounts;
        std::vector<std::uint16_t> indices;
        std::map<int, RefPtr<Primitive>> primitives;
    };

    void setupTileMatrix();
    Vec2 calculateLayerOffset(const Vec2& offset) const;
    void parseInternalProperties();
    int getVertexZForPos(int x, int y) const;
    // The cell index of a position inside the layer, or -1.
    std::int64_t cellIndex(const Vec2& pos) const;
    std::size_t getTileCount() const;
    // Sets the cell and marks the quads for rebuilding when it changed.
    void setCell(std::int64_t index, std::uint32_t value);

    void updateTotalQuads();
    void updateVertexBuffers();
    void updateIndexBuffers(const Mat4& transform);
    void updatePrimitives();
    Rect visibleTileRect(const Mat4& transform) const;

    std::string _layerName;
    Size _layerSize;
    Size _mapTileSize;
    std::uint32_t* _tiles = nullptr;
    // The cells of that block.
    std::size_t _tilesCount = 0;
    RefPtr<TMXTilesetInfo> _tileSet;
    int _layerOrientation = 0;
    ValueMap _properties;
    RefPtr<Texture2D> _texture;
    // Cell index to the fetched sprite (a child, not retained here) and its gid.
    std::map<int, std::pair<Sprite*, std::uint32_t>> _spriteContainer;
    int _vertexZvalue = 0;
    bool _useAutomaticVertexZ = false;
    Mat4 _tileToNodeTransform;
    // Its inverse, which every frame's culling needs.
    Mat4 _nodeToTileTransform;
    // The last transform culled with and its inverse: a layer that stays put inverts none.
    mutable Mat4 _cullTransform;
    mutable Mat4 _cullTransformInverse;
    bool _quadsDirty = true;
    std::vector<int> _tileToQuadIndex;
    std::vector<V3F_C4B_T2F_Quad> _totalQuads;
    std::vector<std::unique_ptr<Block>> _blocks;
    std::vector<PrimitiveCommand> _renderCommands;
    // Each block's count of the one vertex z, while culling.
    std::vector<int*> _fixedSlots;
    bool _dirty = true;
    // The default camera's view-projection at the last cull.
    Mat4 _culledViewProjection;
};

} // namespace experimental
} // namespace gx
