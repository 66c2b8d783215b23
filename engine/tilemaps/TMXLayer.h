#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/SpriteBatchNode.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "base/Value.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace gx {

class Sprite;
class TMXLayerInfo;
class TMXMapInfo;
class TMXTilesetInfo;

// One tile layer of the classic tile map: a sprite batch over its tileset texture where
// every non-empty cell is one quad, written through one reused sprite. A real sprite child
// exists only for cells fetched with getTileAt. Positions are tile coordinates (column,
// row), row 0 the first row of the file.
class TMXLayer : public SpriteBatchNode {
public:
    // Null when the tileset is null or its image cannot be loaded.
    static TMXLayer* create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    TMXLayer();
    ~TMXLayer() override;

    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    // Writes the quads of every non-empty cell; run once after creation.
    void setupTiles();
    // Frees the cells and the atlas index array; the layer then answers no tile queries.
    void releaseMap();

    // The sprite of the cell, made on first request; null for an empty cell or a position
    // outside the layer.
    Sprite* getTileAt(const Vec2& tileCoordinate);
    // The gid without its flags; the flags go to `flags` when given. 0 outside the layer.
    std::uint32_t getTileGIDAt(const Vec2& tileCoordinate, std::uint32_t* flags = nullptr);
    void setTileGID(std::uint32_t gid, const Vec2& tileCoordinate);
    void setTileGID(std::uint32_t gid, const Vec2& tileCoordinate, std::uint32_t flags);
    void removeTileAt(const Vec2& tileCoordinate);
    // In points.
    Vec2 getPositionAt(const Vec2& tileCoordinate);
    // A null value when the layer has no such property.
    Value getProperty(const std::string& propertyName) const;

    // Takes `tiles` (from malloc, width x height cells) as the layer's cells; the quads
    // drawn so far stay as they are.
    void setTiles(std::uint32_t* tiles);
    // The cells the layer's block holds (width x height).
    std::size_t getTileCount() const;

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
    // The z key of each quad, in atlas order.
    const std::vector<int>& getAtlasIndexArray() const { return _atlasIndexArray; }

    std::string getDescription() const override;
    using SpriteBatchNode::addChild;
    // Only tiles are children: other nodes are not added.
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    // Every quad goes with the children: the layer is left without tiles.
    void removeAllChildrenWithCleanup(bool cleanup) override;

protected:
    Vec2 calculateLayerOffset(const Vec2& offset) const;
    void parseInternalProperties();
    Vec2 getPositionForOrthoAt(const Vec2& pos) const;
    Vec2 getPositionForIsoAt(const Vec2& pos) const;
    Vec2 getPositionForHexAt(const Vec2& pos) const;
    Vec2 getPositionForStaggeredAt(const Vec2& pos) const;
    int getVertexZForPos(const Vec2& pos) const;

    Sprite* appendTileForGID(std::uint32_t gid, const Vec2& pos);
    Sprite* insertTileForGID(std::uint32_t gid, const Vec2& pos);
    Sprite* updateTileForGID(std::uint32_t gid, const Vec2& pos);
    Sprite* reusedTileWithRect(const Rect& rect);
    void setupTileSprite(Sprite* sprite, const Vec2& pos, std::uint32_t gid);
    // The z key a cell had while the layer was built.
    int buildingZ(int x, int y) const;

    // The cell index of a position inside the layer, or -1.
    std::int64_t cellIndex(const Vec2& pos) const;
    // The atlas index holding the key, or -1.
    std::int64_t atlasIndexForExistantZ(int z) const;
    // The first atlas index whose key is greater than z.
    std::int64_t atlasIndexForNewZ(int z) const;
    // The fetched sprite that shows the quad at the atlas index, or null; found by its index,
    // as a script may change a sprite's tag.
    Sprite* tileSpriteAt(std::int64_t atlasIndex) const;
    // Moves the atlas index of every child at or after `from` by `delta`.
    void shiftChildAtlasIndices(std::int64_t from, std::int64_t delta);

    std::string _layerName;
    std::uint8_t _opacity = 0;
    int _vertexZvalue = 0;
    bool _useAutomaticVertexZ = false;
    RefPtr<Sprite> _reusedTile;
    std::vector<int> _atlasIndexArray;
    float _contentScaleFactor = 1.0f;
    Size _layerSize;
    Size _mapTileSize;
    std::uint32_t* _tiles = nullptr;
    RefPtr<TMXTilesetInfo> _tileSet;
    int _layerOrientation = 0;
    int _staggerAxis = 1;
    int _staggerIndex = 1;
    int _hexSideLength = 0;
    ValueMap _properties;
};

} // namespace gx
