/*
 * Draws one layer of a tile map as a batch of quads and turns cell edits into changes of that
 * batch. initWithTilesetInfo takes the cell block over and works out size and position; setupTiles
 * comes after it and appends the quads. From then on the cell block, the quads in the atlas and
 * _atlasIndexArray have to change together: the array holds one z for each quad, in ascending
 * order, at the quad's own index. Sprites become children only when getTileAt asks for them; other
 * quads are written through a single reused sprite.
 */
#include "tilemaps/TMXLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "2d/Sprite.h"
#include "base/Log.h"
#include "director/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "tilemaps/TMXGid.h"
#include "tilemaps/TMXLayerInfo.h"
#include "tilemaps/TMXMapInfo.h"
#include "tilemaps/TMXTilesetInfo.h"

namespace gx {

namespace {

// Truncation of a float that may be out of the int range or NaN.
int truncatedCoordinate(double value) {
    // NaN fails both comparisons, so it gives 0 like a value out of range; casting either to int
    // would be undefined behaviour. Within the range the fraction is dropped towards zero, so -1.5
    // gives -1.
    if (!(value > -2147483648.0 && value < 2147483648.0))
        return 0;
    return static_cast<int>(value);
}

} // namespace

TMXLayer* TMXLayer::create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    auto* layer = new (std::nothrow) TMXLayer();
    if (layer && layer->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

TMXLayer::TMXLayer() = default;

TMXLayer::~TMXLayer() {
    // The layer owns the block and releases it with free, so cells taken from a layer record or
    // passed to setTiles have to come from malloc or its relatives.
    std::free(_tiles);
}

bool TMXLayer::initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo,
                                   TMXMapInfo* mapInfo) {
    if (!tilesetInfo || !layerInfo || !mapInfo)
        return false;
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(tilesetInfo->_sourceImage);
    if (!texture)
        return false;
    const double capacity =
        double(layerInfo->_layerSize.width) * double(layerInfo->_layerSize.height) * 0.35 + 1;
    // The batch starts with room for about a third of the cells: a 10x10 layer asks for 100 * 0.35
    // + 1 = 36 quads. NaN, a value below 1 or one at the cell limit falls back to 1, which also
    // keeps the cast in range.
    const std::int64_t quads =
        capacity >= 1.0 && capacity < double(kTMXMaxLayerCells) ? static_cast<std::int64_t>(capacity) : 1;
    if (!initWithTexture(texture, quads))
        return false;
    _layerName = layerInfo->_name;
    _layerSize = layerInfo->_layerSize;
    // The layer takes the cells over, so a second layer made from the same record gets
    // none instead of freeing them a second time.
    _tiles = layerInfo->_tiles;
    layerInfo->_tiles = nullptr;
    layerInfo->_ownTiles = false;
    _opacity = layerInfo->_opacity;
    setProperties(layerInfo->getProperties());
    _contentScaleFactor = Director::currentContentScaleFactor();
    _tileSet.reset(tilesetInfo);
    _mapTileSize = mapInfo->getTileSize();
    _layerOrientation = mapInfo->getOrientation();
    _staggerAxis = mapInfo->getStaggerAxis();
    _staggerIndex = mapInfo->getStaggerIndex();
    _hexSideLength = mapInfo->getHexSideLength();
    // calculateLayerOffset reads the tile size, orientation and stagger fields, so they are copied
    // from the map first. Its result is in pixels, hence the division by the content scale.
    const Vec2 offset = calculateLayerOffset(layerInfo->_offset);
    setPosition(Vec2(offset.x / _contentScaleFactor, offset.y / _contentScaleFactor));
    _atlasIndexArray.clear();
    _atlasIndexArray.reserve(getTileCount());

    const float tw = _mapTileSize.width;
    const float th = _mapTileSize.height;
    const float side = float(_hexSideLength);
    Size size;
    if (_layerOrientation == TMXMapInfo::ORIENTATION_HEX && _staggerAxis == TMXMapInfo::STAGGERAXIS_Y) {
        const int rows = truncatedCoordinate(_layerSize.height);
        size.width = (_layerSize.width + 0.5f) * tw;
        // A pair of rows takes th + side and an odd last row a full th: 5 rows with th = 32 and
        // side = 16 give 48 * 2 + 32 = 128.
        size.height =
            (th + side) * float(truncatedCoordinate(_layerSize.height * 0.5f)) + th * float(rows % 2);
    } else if (_layerOrientation == TMXMapInfo::ORIENTATION_HEX) {
        const int columns = truncatedCoordinate(_layerSize.width);
        size.width =
            (tw + side) * float(truncatedCoordinate(_layerSize.width * 0.5f)) + tw * float(columns % 2);
        size.height = (_layerSize.height + 0.5f) * th;
    } else {
        size = Size(_layerSize.width * tw, _layerSize.height * th);
    }
    setContentSize(Size(size.width / _contentScaleFactor, size.height / _contentScaleFactor));
    _useAutomaticVertexZ = false;
    _vertexZvalue = 0;
    return true;
}

bool TMXLayer::setLayerSize(const Size& size) {
    // The size bounds each index into the cells, so it is fixed while a block is held; passing the
    // same size again succeeds. With no block, after releaseMap for instance, a new size is
    // accepted.
    if (_tiles && !(size.width == _layerSize.width && size.height == _layerSize.height)) {
        log("TMXLayer::setLayerSize: the layer holds %gx%g cells; %gx%g is refused", double(_layerSize.width),
            double(_layerSize.height), double(size.width), double(size.height));
        return false;
    }
    _layerSize = size;
    return true;
}

std::size_t TMXLayer::getTileCount() const {
    return tmxCellCount(_layerSize.width, _layerSize.height);
}

void TMXLayer::setTileSet(TMXTilesetInfo* info) {
    _tileSet.reset(info);
}

void TMXLayer::setTiles(std::uint32_t* tiles) {
    // Setting the block already held must not free it. Another block is taken over, and it needs
    // at least getTileCount() cells, since lookups check against that count and not against the
    // block.
    if (tiles == _tiles)
        return;
    std::free(_tiles);
    _tiles = tiles;
}

std::string TMXLayer::getDescription() const {
    char text[96];
    std::snprintf(text, sizeof(text), "<TMXLayer | tag = %d, size = %d,%d>", _tag,
                  truncatedCoordinate(_mapTileSize.width), truncatedCoordinate(_mapTileSize.height));
    return text;
}

void TMXLayer::releaseMap() {
    // The quads stay in the atlas and go on being drawn. Without cells cellIndex returns -1, so
    // later lookups report an empty cell and setTileGID and removeTileAt do nothing.
    std::free(_tiles);
    _tiles = nullptr;
    _atlasIndexArray.clear();
    _atlasIndexArray.shrink_to_fit();
}

Vec2 TMXLayer::calculateLayerOffset(const Vec2& offset) const {
    const float tw = _mapTileSize.width;
    const float th = _mapTileSize.height;
    const float side = float(_hexSideLength);
    switch (_layerOrientation) {
    case TMXMapInfo::ORIENTATION_ORTHO:
        // Map rows run downwards while node y runs upwards, so the row offset counts negatively
        // here and in the other layouts.
        return Vec2(offset.x * tw, -offset.y * th);
    case TMXMapInfo::ORIENTATION_ISO:
        // With 64x32 tiles an offset of (1, 0) gives (32, -16) and (0, 1) gives (-32, -16), the
        // two diagonal directions of the diamond grid.
        return Vec2(tw / 2 * (offset.x - offset.y), th / 2 * (-offset.x - offset.y));
    case TMXMapInfo::ORIENTATION_HEX:
        if (_staggerAxis == TMXMapInfo::STAGGERAXIS_Y) {
            const float dx =
                _staggerIndex == TMXMapInfo::STAGGERINDEX_EVEN ? float(truncatedCoordinate(tw * 0.5f)) : 0.0f;
            return Vec2(offset.x * tw + dx, -offset.y * (th - (tw - side) * 0.5f));
        }
        if (_staggerAxis == TMXMapInfo::STAGGERAXIS_X) {
            const float dy =
                _staggerIndex == TMXMapInfo::STAGGERINDEX_ODD ? float(truncatedCoordinate(th * 0.5f)) : 0.0f;
            return Vec2(offset.x * (tw - (tw - side) * 0.5f), -offset.y * th + dy);
        }
        return Vec2();
    case TMXMapInfo::ORIENTATION_STAGGERED: {
        // fabs lets negative odd rows pass the test: -3 % 2 is -1 in C++, which would not equal 1.
        const float dx = truncatedCoordinate(std::fabs(offset.y)) % 2 == 1 ? tw * 0.5f : 0.0f;
        return Vec2(offset.x * tw + dx, th * -offset.y * 0.5f);
    }
    default:
        return Vec2();
    }
}

void TMXLayer::setupTiles() {
    if (!_tileSet)
        return;
    _tileSet->_imageSize = getTexture()->getContentSizeInPixels();
    getTexture()->setAliasTexParameters();
    // Runs before the loop because each appended tile takes its z from the settings read here, by
    // way of getVertexZForPos.
    parseInternalProperties();
    if (!_tiles)
        return;
    const std::size_t cells = getTileCount();
    const bool hexX =
        _layerOrientation == TMXMapInfo::ORIENTATION_HEX && _staggerAxis == TMXMapInfo::STAGGERAXIS_X;
    const float half = _layerSize.width * 0.5f;
    for (int y = 0; float(y) < _layerSize.height; ++y) {
        for (int x = 0; float(x) < _layerSize.width; ++x) {
            int column = x;
            if (hexX) {
                // The columns that sit half a tile higher are appended first, so the lower ones
                // are drawn over them. For a width of 5 the ODD index visits columns 0, 2, 4, 1, 3
                // and the other one 1, 3, 0, 2, 4. buildingZ numbers tiles in this same order,
                // which keeps _atlasIndexArray ascending; change the two together.
                if (_staggerIndex == TMXMapInfo::STAGGERINDEX_ODD)
                    column = float(x) < half ? x * 2 : (x - int(std::ceil(half))) * 2 + 1;
                else
                    column = x < int(half) ? x * 2 + 1 : (x - int(half)) * 2;
            }
            const std::int64_t index = std::int64_t(float(y) * _layerSize.width + float(column));
            if (index < 0 || std::size_t(index) >= cells)
                continue;
            const std::uint32_t gid = _tiles[index];
            if (gid != 0)
                appendTileForGID(gid, Vec2(float(column), float(y)));
        }
    }
}

void TMXLayer::parseInternalProperties() {
    const Value vertexZ = getProperty("gx_vertexz");
    if (vertexZ.getType() == Value::Type::NONE)
        return;
    // "automatic" gives each tile a z worked out from its cell, with an alpha-testing shader so
    // that see-through pixels do not write depth and hide the tiles behind. Any other value is
    // read as one fixed z for the whole layer.
    if (vertexZ.asString() == "automatic") {
        _useAutomaticVertexZ = true;
        const float alphaFuncValue = getProperty("gx_alpha_func").asFloat();
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColorAlphaTest",
                                                                       getTexture()));
        GLProgram* program = getGLProgram();
        // OpenGL writes a uniform to the program in use, so the program is made current first.
        program->use();
        program->setUniformLocationWith1f(program->getUniformLocation("GX_alpha_value"), alphaFuncValue);
    } else {
        _vertexZvalue = vertexZ.asInt();
    }
}

Value TMXLayer::getProperty(const std::string& propertyName) const {
    auto it = _properties.find(propertyName);
    return it == _properties.end() ? Value() : it->second;
}

// Positions

Vec2 TMXLayer::getPositionAt(const Vec2& pos) {
    Vec2 ret;
    switch (_layerOrientation) {
    case TMXMapInfo::ORIENTATION_ORTHO:
        ret = getPositionForOrthoAt(pos);
        break;
    case TMXMapInfo::ORIENTATION_ISO:
        ret = getPositionForIsoAt(pos);
        break;
    case TMXMapInfo::ORIENTATION_HEX:
        ret = getPositionForHexAt(pos);
        break;
    case TMXMapInfo::ORIENTATION_STAGGERED:
        ret = getPositionForStaggeredAt(pos);
        break;
    default:
        break;
    }
    // The helpers for each layout work in pixels; the content scale is applied once, here.
    return Vec2(ret.x / _contentScaleFactor, ret.y / _contentScaleFactor);
}

Vec2 TMXLayer::getPositionForOrthoAt(const Vec2& pos) const {
    // Row 0 is the top row, so rows are counted from the bottom: with 10 rows of 32 pixels, cell
    // (3, 0) has y = (10 - 0 - 1) * 32 = 288 and row 9 has y = 0.
    return Vec2(pos.x * _mapTileSize.width, (_layerSize.height - pos.y - 1) * _mapTileSize.height);
}

Vec2 TMXLayer::getPositionForIsoAt(const Vec2& pos) const {
    // On a 10x10 map of 64x32 tiles cell (0, 0) lands at (288, 288), the top corner of the
    // diamond, and cell (9, 9) at (288, 0), the bottom one.
    return Vec2(_mapTileSize.width / 2 * (_layerSize.width + pos.x - pos.y - 1),
                _mapTileSize.height / 2 * (_layerSize.height * 2 - pos.x - pos.y - 2));
}

Vec2 TMXLayer::getPositionForHexAt(const Vec2& pos) const {
    const float tw = _mapTileSize.width;
    const float th = _mapTileSize.height;
    const float side = float(_hexSideLength);
    const Vec2 offset = _tileSet ? _tileSet->_tileOffset : Vec2();
    // Staggered rows or columns interlock, so they advance by less than a tile: th = 32 and side =
    // 16 give a row step of 32 - 8 = 24. Odd ones are shifted by half a tile, in a direction set
    // by the stagger index. The tileset's offset is subtracted from y because it counts downwards.
    if (_staggerAxis == TMXMapInfo::STAGGERAXIS_Y) {
        float dx = 0;
        if (truncatedCoordinate(pos.y) % 2 == 1)
            dx = _staggerIndex == TMXMapInfo::STAGGERINDEX_EVEN ? -tw / 2 : tw / 2;
        return Vec2(pos.x * tw + dx + offset.x,
                    (_layerSize.height - pos.y - 1) * (th - (th - side) * 0.5f) - offset.y);
    }
    if (_staggerAxis == TMXMapInfo::STAGGERAXIS_X) {
        float dy = 0;
        if (truncatedCoordinate(pos.x) % 2 == 1)
            dy = _staggerIndex == TMXMapInfo::STAGGERINDEX_ODD ? -th / 2 : th / 2;
        return Vec2(pos.x * (tw - (tw - side) * 0.5f) + offset.x,
                    (_layerSize.height - pos.y - 1) * th + dy - offset.y);
    }
    return Vec2();
}

Vec2 TMXLayer::getPositionForStaggeredAt(const Vec2& pos) const {
    // Odd rows move half a tile right, and rows are only half a tile height apart: with 10 rows
    // and th = 32, row 9 is at y = 0 and row 8 at y = 16.
    const float dx = truncatedCoordinate(pos.y) % 2 == 1 ? _mapTileSize.width / 2 : 0.0f;
    return Vec2(pos.x * _mapTileSize.width + dx, (_layerSize.height - pos.y - 1) * _mapTileSize.height / 2);
}

int TMXLayer::getVertexZForPos(const Vec2& pos) const {
    if (!_useAutomaticVertexZ)
        return _vertexZvalue;
    switch (_layerOrientation) {
    case TMXMapInfo::ORIENTATION_ISO: {
        // The z grows towards the bottom of the map, so lower tiles come out in front: on a 10x10
        // map cell (0, 0) gets -20 and cell (9, 9) gets -2. The other layouts use the row alone,
        // from -10 to -1 for 10 rows.
        const int maxValue = truncatedCoordinate(_layerSize.width + _layerSize.height);
        return truncatedCoordinate(-(float(maxValue) - (pos.x + pos.y)));
    }
    case TMXMapInfo::ORIENTATION_ORTHO:
    case TMXMapInfo::ORIENTATION_HEX:
    case TMXMapInfo::ORIENTATION_STAGGERED:
        return truncatedCoordinate(-(_layerSize.height - pos.y));
    default:
        return 0;
    }
}

// Tile sprites

Sprite* TMXLayer::reusedTileWithRect(const Rect& rect) {
    // One sprite serves as the pen for quad after quad, so the pointer returned stands for a given
    // tile only until the next call. It is held by _reusedTile and is not among the layer's
    // children.
    if (!_reusedTile) {
        _reusedTile.reset(Sprite::createWithTexture(getTexture(), rect, false));
        _reusedTile->setBatchNode(this);
    } else {
        // Detached first, so the new rectangle is not written to the quad it last wrote.
        _reusedTile->setBatchNode(nullptr);
        _reusedTile->setTextureRect(rect, false, rect.size);
        _reusedTile->setBatchNode(this);
    }
    // Its quad goes in only when its atlas index is set.
    _reusedTile->setAtlasIndex(-1);
    return _reusedTile.get();
}

void TMXLayer::setupTileSprite(Sprite* sprite, const Vec2& pos, std::uint32_t gid) {
    sprite->setPosition(getPositionAt(pos));
    sprite->setPositionZ(float(getVertexZForPos(pos)));
    sprite->setAnchorPoint(Vec2());
    sprite->setOpacity(_opacity);
    // The reused sprite still carries the flips, rotation and anchor of the tile it last wrote, so
    // they are put back before this tile's flags are applied.
    sprite->setFlippedX(false);
    sprite->setFlippedY(false);
    sprite->setRotation(0.0f);
    sprite->setAnchorPoint(Vec2());
    if (gid & kTMXTileDiagonalFlag) {
        // Turned about its centre, so the tile stays in its cell.
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        const Size size = sprite->getContentSize();
        // A quarter turn swaps width and height, so half the height goes on x and half the width
        // on y: a 64x32 tile has its centre 16 right of and 32 above the cell's origin.
        sprite->setPosition(
            Vec2(getPositionAt(pos).x + size.height / 2, getPositionAt(pos).y + size.width / 2));
        // A diagonal flip swaps the tile's x and y, which is expressed here as a quarter turn with
        // or without a mirror. Diagonal plus horizontal, for example, is a plain clockwise turn of
        // 90 degrees.
        const std::uint32_t flags = gid & (kTMXTileHorizontalFlag | kTMXTileVerticalFlag);
        if (flags == kTMXTileHorizontalFlag) {
            sprite->setRotation(90.0f);
        } else if (flags == kTMXTileVerticalFlag) {
            sprite->setRotation(270.0f);
        } else if (flags == (kTMXTileHorizontalFlag | kTMXTileVerticalFlag)) {
            sprite->setRotation(90.0f);
            sprite->setFlippedX(true);
        } else {
            sprite->setRotation(270.0f);
            sprite->setFlippedX(true);
        }
    } else {
        if (gid & kTMXTileHorizontalFlag)
            sprite->setFlippedX(true);
        if (gid & kTMXTileVerticalFlag)
            sprite->setFlippedY(true);
    }
}

int TMXLayer::buildingZ(int x, int y) const {
    const float width = _layerSize.width;
    if (_layerOrientation == TMXMapInfo::ORIENTATION_HEX && _staggerAxis == TMXMapInfo::STAGGERAXIS_X) {
        const float h = width * 0.5f;
        float z;
        // The halves left by x * 0.5 go in the truncation. With width 5 and the ODD index, columns
        // 0, 2, 4 of row 0 get 0, 1, 2, and columns 1 and 3 get 0.5 + 3 and 1.5 + 3, cut to 3 and
        // 4.
        if (_staggerIndex == TMXMapInfo::STAGGERINDEX_ODD)
            z = x % 2 == 0 ? float(x) * 0.5f + float(y) * width
                           : float(x) * 0.5f + std::ceil(h) + float(y) * width;
        else
            z = x % 2 == 1 ? float(x) * 0.5f + float(y) * width
                           : float(x) * 0.5f + std::floor(h) + float(y) * width;
        return truncatedCoordinate(z);
    }
    return truncatedCoordinate(float(x) + float(y) * width);
}

Sprite* TMXLayer::appendTileForGID(std::uint32_t gid, const Vec2& pos) {
    // Ids below the tileset's first one get no quad, though their cell keeps its value, so a
    // filled cell may have no entry in _atlasIndexArray. The max stops a negative first id from
    // turning into a huge unsigned number.
    if (gid == 0 || (gid & kTMXTileGidMask) < std::uint32_t(std::max(_tileSet->_firstGid, 0)))
        return nullptr;
    Rect rect = _tileSet->getRectForGID(gid);
    const float scale = Director::currentContentScaleFactor();
    rect =
        Rect(rect.origin.x / scale, rect.origin.y / scale, rect.size.width / scale, rect.size.height / scale);
    const int z = buildingZ(int(pos.x), int(pos.y));
    Sprite* tile = reusedTileWithRect(rect);
    setupTileSprite(tile, pos, gid);
    // The new quad goes at the end without a search, which keeps the array sorted only because
    // setupTiles visits the cells in ascending z.
    const auto index = static_cast<std::int64_t>(_atlasIndexArray.size());
    insertQuadFromSprite(tile, index);
    _atlasIndexArray.insert(_atlasIndexArray.begin() + index, z);
    return tile;
}

Sprite* TMXLayer::insertTileForGID(std::uint32_t gid, const Vec2& pos) {
    if (gid == 0 || (gid & kTMXTileGidMask) < std::uint32_t(std::max(_tileSet->_firstGid, 0)))
        return nullptr;
    Rect rect = _tileSet->getRectForGID(gid);
    const float scale = Director::currentContentScaleFactor();
    rect =
        Rect(rect.origin.x / scale, rect.origin.y / scale, rect.size.width / scale, rect.size.height / scale);
    // pos has to be a cell that cellIndex accepts, as setTileGID makes sure before it gets here,
    // because the result is used as an index into the block below.
    const std::int64_t cell = cellIndex(pos);
    const int z = int(cell);
    Sprite* tile = reusedTileWithRect(rect);
    setupTileSprite(tile, pos, gid);
    // The quad and its z go in at the same index, moving later ones up by one. With z values 0, 2,
    // 5 a new z of 3 goes in at index 2, and 5 moves to index 3.
    const std::int64_t index = atlasIndexForNewZ(z);
    insertQuadFromSprite(tile, index);
    _atlasIndexArray.insert(_atlasIndexArray.begin() + index, z);
    // The fetched sprites after it follow their quads.
    for (Node* child : _children) {
        auto* sprite = static_cast<Sprite*>(child);
        if (sprite->getAtlasIndex() >= index)
            sprite->setAtlasIndex(sprite->getAtlasIndex() + 1);
    }
    _tiles[cell] = gid;
    return tile;
}

Sprite* TMXLayer::updateTileForGID(std::uint32_t gid, const Vec2& pos) {
    const std::int64_t cell = cellIndex(pos);
    const std::int64_t index = atlasIndexForExistantZ(int(cell));
    if (index < 0)
        return insertTileForGID(gid, pos); // a cell without a quad
    Rect rect = _tileSet->getRectForGID(gid);
    rect = Rect(rect.origin.x / _contentScaleFactor, rect.origin.y / _contentScaleFactor,
                rect.size.width / _contentScaleFactor, rect.size.height / _contentScaleFactor);
    Sprite* tile = reusedTileWithRect(rect);
    setupTileSprite(tile, pos, gid);
    // The index is set before updateTransform, so that the sprite overwrites the quad already
    // there. No quad is added, so neither _atlasIndexArray nor the fetched sprites need shifting.
    tile->setAtlasIndex(index);
    tile->setDirty(true);
    tile->updateTransform();
    _tiles[cell] = gid;
    return tile;
}

// Edits

std::int64_t TMXLayer::cellIndex(const Vec2& pos) const {
    // The bounds are written as negated comparisons so that NaN is turned away too. A missing
    // tileset also gives -1, which lets callers use _tileSet once they have a valid cell.
    if (!_tiles || !_tileSet || !(pos.x >= 0.0f) || !(pos.y >= 0.0f) || !(pos.x < _layerSize.width) ||
        !(pos.y < _layerSize.height))
        return -1;
    // Fractions are dropped before the row is multiplied: (2.7, 1.2) in a layer 10 wide is cell 1
    // * 10 + 2 = 12.
    const std::int64_t index = std::int64_t(_layerSize.width * float(int(pos.y)) + float(int(pos.x)));
    return index >= 0 && std::size_t(index) < getTileCount() ? index : -1;
}

std::int64_t TMXLayer::atlasIndexForExistantZ(int z) const {
    // The binary search depends on the array being ascending. In 0, 2, 5 a z of 2 gives index 1,
    // while 3 stops at 5, does not match and gives -1.
    auto it = std::lower_bound(_atlasIndexArray.begin(), _atlasIndexArray.end(), z);
    if (it == _atlasIndexArray.end() || *it != z)
        return -1;
    return it - _atlasIndexArray.begin();
}

std::int64_t TMXLayer::atlasIndexForNewZ(int z) const {
    return std::upper_bound(_atlasIndexArray.begin(), _atlasIndexArray.end(), z) - _atlasIndexArray.begin();
}

Sprite* TMXLayer::tileSpriteAt(std::int64_t atlasIndex) const {
    // A failed search by atlasIndexForExistantZ can be passed straight in. Null also comes back
    // for a quad whose tile was not fetched as a sprite.
    if (atlasIndex < 0)
        return nullptr;
    for (Node* child : _children) {
        auto* sprite = static_cast<Sprite*>(child);
        if (sprite->getAtlasIndex() == atlasIndex)
            return sprite;
    }
    return nullptr;
}

void TMXLayer::shiftChildAtlasIndices(std::int64_t from, std::int64_t delta) {
    for (Node* child : _children) {
        auto* sprite = static_cast<Sprite*>(child);
        if (sprite->getAtlasIndex() >= from)
            sprite->setAtlasIndex(sprite->getAtlasIndex() + delta);
    }
}

std::uint32_t TMXLayer::getTileGIDAt(const Vec2& pos, std::uint32_t* flags) {
    const std::int64_t cell = cellIndex(pos);
    if (cell < 0) {
        if (flags)
            *flags = 0;
        return 0;
    }
    const std::uint32_t tile = _tiles[cell];
    // A cell of 0x80000005 gives id 5, with the horizontal flag alone in flags. The caller may
    // pass null when the flips do not matter.
    if (flags)
        *flags = tile & kTMXTileFlagsMask;
    return tile & kTMXTileGidMask;
}

Sprite* TMXLayer::getTileAt(const Vec2& pos) {
    const std::int64_t cell = cellIndex(pos);
    if (cell < 0)
        return nullptr;
    const std::uint32_t gid = _tiles[cell] & kTMXTileGidMask;
    if (gid == 0)
        return nullptr;
    const int z = int(cell);
    const std::int64_t index = atlasIndexForExistantZ(z);
    if (index < 0)
        return nullptr; // the cell has no quad of its own
    if (Sprite* tile = tileSpriteAt(index))
        return tile;
    Rect rect = _tileSet->getRectForGID(gid);
    rect = Rect(rect.origin.x / _contentScaleFactor, rect.origin.y / _contentScaleFactor,
                rect.size.width / _contentScaleFactor, rect.size.height / _contentScaleFactor);
    Sprite* tile = Sprite::createWithTexture(getTexture(), rect);
    tile->setBatchNode(this);
    tile->setPosition(getPositionAt(pos));
    tile->setPositionZ(float(getVertexZForPos(pos)));
    tile->setAnchorPoint(Vec2());
    tile->setOpacity(_opacity);
    // The tile's quad is already in the atlas from setupTiles or an insert, so the sprite is tied
    // to that index instead of adding a second quad. Later calls for the cell find it through
    // tileSpriteAt.
    addSpriteWithoutQuad(tile, int(index), z);
    return tile;
}

void TMXLayer::setTileGID(std::uint32_t gid, const Vec2& pos) {
    setTileGID(gid, pos, 0);
}

void TMXLayer::setTileGID(std::uint32_t gid, const Vec2& pos, std::uint32_t flags) {
    const std::int64_t cell = cellIndex(pos);
    if (cell < 0)
        return;
    const std::uint32_t current = _tiles[cell];
    const std::uint32_t currentGid = current & kTMXTileGidMask;
    const std::uint32_t currentFlags = current & kTMXTileFlagsMask;
    if (currentGid == gid && currentFlags == flags)
        return;
    if (gid == 0) {
        removeTileAt(pos);
        return;
    }
    const std::uint32_t gidAndFlags = gid | flags;
    // An empty cell has no quad to overwrite, so one is inserted; an id below the tileset's first
    // leaves the cell empty.
    if (currentGid == 0) {
        if (gid >= std::uint32_t(std::max(_tileSet->_firstGid, 0)))
            insertTileForGID(gidAndFlags, pos);
        return;
    }
    // A fetched sprite is changed itself, so that a caller holding it sees the new tile. Without
    // one, updateTileForGID rewrites the quad through the reused sprite.
    if (Sprite* sprite = tileSpriteAt(atlasIndexForExistantZ(int(cell)))) {
        Rect rect = _tileSet->getRectForGID(gid);
        const float scale = Director::currentContentScaleFactor();
        rect = Rect(rect.origin.x / scale, rect.origin.y / scale, rect.size.width / scale,
                    rect.size.height / scale);
        sprite->setTextureRect(rect, false, rect.size);
        if (flags != 0)
            setupTileSprite(sprite, pos, gidAndFlags);
        _tiles[cell] = gidAndFlags;
        return;
    }
    updateTileForGID(gidAndFlags, pos);
}

void TMXLayer::removeTileAt(const Vec2& pos) {
    const std::int64_t cell = cellIndex(pos);
    if (cell < 0 || _tiles[cell] == 0)
        return;
    const int z = int(cell);
    const std::int64_t index = atlasIndexForExistantZ(z);
    // Cleared before the index is tested, so that a cell without a quad is emptied as well.
    _tiles[cell] = 0;
    if (index < 0)
        return; // the cell had no quad of its own
    Sprite* sprite = tileSpriteAt(index);
    _atlasIndexArray.erase(_atlasIndexArray.begin() + index);
    if (sprite) {
        // The base version is called directly: the layer's own removeChild would look the index up
        // in _atlasIndexArray again, where the next tile's z now stands, and erase that tile too.
        SpriteBatchNode::removeChild(sprite, true);
        return;
    }
    getTextureAtlas()->removeQuadAtIndex(index);
    // Sprites behind the gap move down with their quads: after index 4 goes, the sprite at 5 takes
    // 4.
    shiftChildAtlasIndices(index + 1, -1);
}

void TMXLayer::addChild(Node* /*child*/, int /*zOrder*/, int /*tag*/) {
    log("TMXLayer::addChild: only the layer's own tiles are its children");
}

void TMXLayer::addChild(Node* /*child*/, int /*zOrder*/, const std::string& /*name*/) {
    log("TMXLayer::addChild: only the layer's own tiles are its children");
}

void TMXLayer::removeChild(Node* node, bool cleanup) {
    // Null and nodes that are not children of this layer are ignored, which also makes the cast to
    // Sprite valid.
    if (!node || _children.getIndex(node) < 0)
        return;
    auto* sprite = static_cast<Sprite*>(node);
    const std::int64_t index = sprite->getAtlasIndex();
    // The z entry is dropped while the sprite still has its index, since the base removal may
    // release the sprite. After releaseMap the array is empty, and only the base removal is left
    // to do.
    if (index >= 0 && std::size_t(index) < _atlasIndexArray.size()) {
        const int z = _atlasIndexArray[std::size_t(index)];
        if (_tiles && z >= 0 && std::size_t(z) < getTileCount())
            _tiles[z] = 0;
        _atlasIndexArray.erase(_atlasIndexArray.begin() + index);
    }
    SpriteBatchNode::removeChild(sprite, cleanup);
}

void TMXLayer::removeAllChildrenWithCleanup(bool cleanup) {
    SpriteBatchNode::removeAllChildrenWithCleanup(cleanup);
    // Emptying the layer covers the tiles that were not fetched as sprites too, so all cells
    // become 0 and no z is left. The block itself is kept, and setTileGID can fill it again.
    if (_tiles)
        std::fill(_tiles, _tiles + getTileCount(), 0u);
    _atlasIndexArray.clear();
}

} // namespace gx
