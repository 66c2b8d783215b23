/*
 * Builds a tile layer from its map, layer and tileset records, and reads and changes single cells.
 * A cell's gid and flip flags sit in one word, kept either in the cell array, from which the
 * drawing code makes quads, or beside a child sprite while the array holds 0. Lookups try the
 * array first and then the sprite record. Changes to the array go through one setter that raises
 * the rebuild flags for the next draw. Initialisation must come before setupTiles, which needs the
 * texture and tileset it stored.
 */
#include "tilemaps/FastTMXLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "2d/Sprite.h"
#include "base/Log.h"
#include "director/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/IndexBuffer.h"
#include "renderer/Primitive.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexBuffer.h"
#include "renderer/VertexData.h"
#include "tilemaps/TMXGid.h"
#include "tilemaps/TMXLayerInfo.h"
#include "tilemaps/TMXMapInfo.h"
#include "tilemaps/TMXTilesetInfo.h"

namespace gx {
namespace experimental {

namespace {

// Truncation of a float that may be out of the int range or NaN.
int truncatedFast(double value) {
    // Comparisons with NaN are false, so the negated form turns NaN away along with values out of
    // range; casting those to int would be undefined.
    if (!(value > -2147483648.0 && value < 2147483648.0))
        return 0;
    return static_cast<int>(value);
}

Rect scaledRect(const Rect& rect, float scale) {
    return Rect(rect.origin.x / scale, rect.origin.y / scale, rect.size.width / scale,
                rect.size.height / scale);
}

} // namespace

// Defined here because the header just forward declares the buffer classes, and destroying the
// RefPtr members needs their full types.
TMXLayer::Block::Block() = default;

TMXLayer::Block::~Block() = default;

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
    // The block came from the layer record and is released with free, so whatever fills that
    // record must allocate it with malloc or its kin.
    std::free(_tiles);
}

bool TMXLayer::initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo,
                                   TMXMapInfo* mapInfo) {
    if (!tilesetInfo || !layerInfo || !mapInfo)
        return false;
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(tilesetInfo->_sourceImage);
    // The cache answers a missing image with a stand-in; the layer then draws nothing.
    if (texture && texture->isDefaultTexture()) {
        log("TMXLayer: no tileset image %s", tilesetInfo->_sourceImage.c_str());
        texture = nullptr;
    }
    _texture.reset(texture);
    _layerName = layerInfo->_name;
    _layerSize = layerInfo->_layerSize;
    // The layer takes the cells over, so a second layer made from the same record gets none.
    _tiles = layerInfo->_tiles;
    _tilesCount = _tiles ? tmxCellCount(_layerSize.width, _layerSize.height) : 0;
    // Clearing the record's pointer and ownership flag leaves this layer the one owner; otherwise
    // the block could be freed twice.
    layerInfo->_tiles = nullptr;
    layerInfo->_ownTiles = false;
    _quadsDirty = true;
    setOpacity(layerInfo->_opacity);
    _properties = layerInfo->getProperties();
    _tileSet.reset(tilesetInfo);
    _mapTileSize = mapInfo->getTileSize();
    _layerOrientation = mapInfo->getOrientation();
    const float scale = Director::currentContentScaleFactor();
    const Vec2 offset = calculateLayerOffset(layerInfo->_offset);
    setPosition(Vec2(offset.x / scale, offset.y / scale));
    setContentSize(
        Size(_layerSize.width * _mapTileSize.width / scale, _layerSize.height * _mapTileSize.height / scale));
    setupTileMatrix();
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor", _texture.get()));
    _useAutomaticVertexZ = false;
    _vertexZvalue = 0;
    return true;
}

// Builds the matrix that takes (column, row) to the cell's lower-left corner in points, with y
// growing upwards. The first four arguments of each set call give x and the next four y. With 10
// rows of 32-point tiles offY is 288, so in an orthogonal layer row 0 lies at y 288 and row 9 at y
// 0.
void TMXLayer::setupTileMatrix() {
    const float scale = Director::currentContentScaleFactor();
    const float w = _mapTileSize.width / scale;
    const float h = _mapTileSize.height / scale;
    const float offY = (_layerSize.height - 1) * h;
    switch (_layerOrientation) {
    case TMXMapInfo::ORIENTATION_ORTHO:
        _tileToNodeTransform.set(w, 0, 0, 0, 0, -h, 0, offY, 0, 0, 1, 0, 0, 0, 0, 1);
        break;
    case TMXMapInfo::ORIENTATION_ISO:
        // The next column lies half a tile right and down, the next row half a tile left and down.
        // In a 10 by 10 layer of 64 by 32 tiles, cell (0,0) lands at (288,288), (1,0) at (320,272)
        // and (0,1) at (256,272).
        _tileToNodeTransform.set(w / 2, -w / 2, 0, (_layerSize.width - 1) * w / 2, -h / 2, -h / 2, 0, offY, 0,
                                 0, 1, 0, 0, 0, 0, 1);
        break;
    case TMXMapInfo::ORIENTATION_HEX:
        // Each column sits half a tile height lower than the one before it, and the column spacing
        // comes from the tile height, not the width.
        _tileToNodeTransform.set(h * 0.8660254f, 0, 0, 0, -h / 2, -h, 0, offY, 0, 0, 1, 0, 0, 0, 0, 1);
        break;
    default:
        _tileToNodeTransform.setIdentity();
        break;
    }
    _nodeToTileTransform = _tileToNodeTransform.getInversed();
}

// Turns an offset in tiles into pixels, with rows growing downwards. An isometric offset of (2,1)
// with 64 by 32 tiles gives x = 32 * 1 = 32 and y = 16 * -3 = -48.
Vec2 TMXLayer::calculateLayerOffset(const Vec2& offset) const {
    const float tw = _mapTileSize.width;
    const float th = _mapTileSize.height;
    switch (_layerOrientation) {
    case TMXMapInfo::ORIENTATION_ORTHO:
        return Vec2(offset.x * tw, -offset.y * th);
    case TMXMapInfo::ORIENTATION_ISO:
        return Vec2(tw / 2 * (offset.x - offset.y), th / 2 * (-offset.x - offset.y));
    default:
        return Vec2();
    }
}

void TMXLayer::setupTiles() {
    if (!_tileSet || !_texture)
        return;
    // updateTotalQuads divides by this size to get texture coordinates, so it must be in pixels
    // like the tile rectangles.
    _tileSet->_imageSize = _texture->getContentSizeInPixels();
    _texture->setAliasTexParameters();
    parseInternalProperties();
}

// Without gx_vertexz the z stays as initialised; the text "automatic" gives each cell its own z
// through getVertexZForPos, and another value is one z for the whole layer. Initialisation resets
// both settings, so this has to run after it.
void TMXLayer::parseInternalProperties() {
    const Value vertexZ = getProperty("gx_vertexz");
    if (vertexZ.getType() == Value::Type::NONE)
        return;
    if (vertexZ.asString() == "automatic") {
        _useAutomaticVertexZ = true;
        const float alphaFuncValue = getProperty("gx_alpha_func").asFloat();
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColorAlphaTest",
                                                                       _texture.get()));
        GLProgram* program = getGLProgram();
        // A uniform is set on the program in use, so the program chosen just above is made current
        // first.
        program->use();
        program->setUniformLocationWith1f(program->getUniformLocation("GX_alpha_value"), alphaFuncValue);
    } else {
        _vertexZvalue = vertexZ.asInt();
    }
    // The z is stored in the quads and groups their indices, so both have to be built anew.
    _quadsDirty = true;
}

Value TMXLayer::getProperty(const std::string& propertyName) const {
    auto it = _properties.find(propertyName);
    return it == _properties.end() ? Value() : it->second;
}

void TMXLayer::setTileSet(TMXTilesetInfo* info) {
    _tileSet.reset(info);
}

std::string TMXLayer::getDescription() const {
    char text[96];
    std::snprintf(text, sizeof(text), "<FastTMXLayer | tag = %d, size = %d,%d>", _tag,
                  truncatedFast(_mapTileSize.width), truncatedFast(_mapTileSize.height));
    return text;
}

bool TMXLayer::setLayerSize(const Size& size) {
    // The negated equality also refuses a NaN size, which equals nothing.
    if (_tiles && !(size.width == _layerSize.width && size.height == _layerSize.height)) {
        log("FastTMXLayer::setLayerSize: the layer holds %gx%g cells; %gx%g is refused",
            double(_layerSize.width), double(_layerSize.height), double(size.width), double(size.height));
        return false;
    }
    _layerSize = size;
    return true;
}

std::size_t TMXLayer::getTileCount() const {
    // A layer size set later never reaches past the block the layer took.
    return std::min(tmxCellCount(_layerSize.width, _layerSize.height), _tilesCount);
}

Vec2 TMXLayer::getPositionAt(const Vec2& pos) {
    Vec3 point(pos.x, pos.y, 0.0f);
    _tileToNodeTransform.transformPoint(&point);
    return Vec2(point.x, point.y);
}

// With automatic z, later rows get a higher value. In an isometric 10 by 10 layer cell (0,0) gets
// -(20 - 0) = -20 and (9,9) gets -(20 - 18) = -2; in an orthogonal one row 0 gets -10 and row 9
// gets -1. Quad building and culling must get the same z for a cell, since it is their grouping
// key.
int TMXLayer::getVertexZForPos(int x, int y) const {
    if (!_useAutomaticVertexZ)
        return _vertexZvalue;
    switch (_layerOrientation) {
    case TMXMapInfo::ORIENTATION_ISO: {
        const int maxValue = truncatedFast(_layerSize.width + _layerSize.height);
        return truncatedFast(-(double(maxValue) - (double(x) + double(y))));
    }
    case TMXMapInfo::ORIENTATION_ORTHO:
        return truncatedFast(-(double(_layerSize.height) - double(y)));
    default:
        return 0;
    }
}

// Drops the fraction of each coordinate: with 10 columns, (2.7, 3.2) gives 10 * 3 + 2 = 32. The
// negated comparisons turn NaN away as well as positions outside the layer, and the last check
// keeps the index within the block.
std::int64_t TMXLayer::cellIndex(const Vec2& pos) const {
    if (!_tiles || !(pos.x >= 0.0f) || !(pos.y >= 0.0f) || !(pos.x < _layerSize.width) ||
        !(pos.y < _layerSize.height))
        return -1;
    const std::int64_t index = std::int64_t(_layerSize.width * float(int(pos.y)) + float(int(pos.x)));
    return index >= 0 && std::size_t(index) < getTileCount() ? index : -1;
}

// The index must already have passed cellIndex, as nothing is checked here. An equal value returns
// early, which spares a rebuild of the layer's quads.
void TMXLayer::setCell(std::int64_t index, std::uint32_t value) {
    if (_tiles[index] == value)
        return;
    _tiles[index] = value;
    _quadsDirty = true;
    _dirty = true;
}

void TMXLayer::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    const std::uint8_t before = _displayedOpacity;
    Node::updateDisplayedOpacity(parentOpacity);
    if (_displayedOpacity != before)
        _quadsDirty = true;
}

// Tile operations

std::uint32_t TMXLayer::getTileGIDAt(const Vec2& pos, std::uint32_t* flags) {
    const std::int64_t cell = cellIndex(pos);
    std::uint32_t value = 0;
    if (cell >= 0) {
        value = _tiles[cell];
        // An array value of 0 means either an empty cell or one fetched as a sprite; the record
        // tells the two apart.
        if (value == 0) {
            auto it = _spriteContainer.find(int(cell));
            if (it != _spriteContainer.end())
                value = it->second.second;
        }
    }
    if (flags)
        *flags = value & kTMXTileFlagsMask;
    return value & kTMXTileGidMask;
}

Sprite* TMXLayer::getTileAt(const Vec2& pos) {
    const std::uint32_t gid = getTileGIDAt(pos);
    if (gid == 0)
        return nullptr;
    const std::int64_t cell = cellIndex(pos);
    auto it = _spriteContainer.find(int(cell));
    // A cell fetched before gives the same sprite again, so a caller's changes to it are kept.
    if (it != _spriteContainer.end())
        return it->second.first;
    if (!_texture || !_tileSet)
        return nullptr;
    const Rect rect = scaledRect(_tileSet->getRectForGID(gid), Director::currentContentScaleFactor());
    Sprite* tile = Sprite::createWithTexture(_texture.get(), rect, false);
    if (!tile)
        return nullptr;
    tile->setAnchorPoint(Vec2());
    tile->setPosition(getPositionAt(pos));
    tile->setPositionZ(float(getVertexZForPos(int(pos.x), int(pos.y))));
    tile->setOpacity(getOpacity());
    tile->setTag(int(cell));
    // Recorded only once it is a child (the tree's depth cap may refuse it): the record does not
    // retain it, and the quad stays.
    if (!tryAddChild(tile, int(cell), int(cell)))
        return nullptr;
    _spriteContainer[int(cell)] = std::make_pair(tile, gid);
    // The sprite takes the quad's place.
    setCell(cell, 0);
    return tile;
}

void TMXLayer::setTileGID(std::uint32_t gid, const Vec2& pos) {
    setTileGID(gid, pos, 0);
}

// Position outside the layer: ignored. No change: early return. Otherwise gid 0 removes the tile,
// a fetched tile has its sprite altered in place, and a plain cell gets a new array word, which
// brings a rebuild.
void TMXLayer::setTileGID(std::uint32_t gid, const Vec2& pos, std::uint32_t flags) {
    const std::int64_t cell = cellIndex(pos);
    if (cell < 0)
        return;
    std::uint32_t currentFlags = 0;
    const std::uint32_t currentGid = getTileGIDAt(pos, &currentFlags);
    if (currentGid == gid && currentFlags == flags)
        return;
    if (gid == 0) {
        removeTileAt(pos);
        return;
    }
    const std::uint32_t value = gid | flags;
    auto it = _spriteContainer.find(int(cell));
    if (currentGid != 0 && it != _spriteContainer.end()) {
        Sprite* sprite = it->second.first;
        if (_tileSet) {
            const Rect rect = scaledRect(_tileSet->getRectForGID(gid), Director::currentContentScaleFactor());
            sprite->setTextureRect(rect, false, rect.size);
        }
        reorderChild(sprite, int(cell));
        if (flags != 0)
            setupTileSprite(sprite, pos, value);
        it->second.second = value;
        return;
    }
    setCell(cell, value);
}

// For a quad, clearing the array word is enough. For a fetched tile that word is already 0;
// removing the child makes onChildDetached erase the record, so the iterator must not be used
// after that call.
void TMXLayer::removeTileAt(const Vec2& pos) {
    const std::int64_t cell = cellIndex(pos);
    if (cell < 0 || getTileGIDAt(pos) == 0)
        return;
    setCell(cell, 0);
    auto it = _spriteContainer.find(int(cell));
    if (it != _spriteContainer.end())
        removeChild(it->second.first, true);
}

void TMXLayer::onChildDetached(Node* child) {
    Node::onChildDetached(child);
    // Found by the sprite, not its tag: a script may have changed the tag.
    for (auto it = _spriteContainer.begin(); it != _spriteContainer.end(); ++it) {
        if (it->second.first == child) {
            _spriteContainer.erase(it);
            return;
        }
    }
}

// Flips and rotation are cleared first, so the result does not depend on what the sprite showed
// before. The diagonal flag becomes a quarter turn, joined by a horizontal flip where a turn alone
// cannot give the picture.
void TMXLayer::setupTileSprite(Sprite* sprite, const Vec2& pos, std::uint32_t gid) {
    if (!sprite)
        return;
    sprite->setPosition(getPositionAt(pos));
    sprite->setPositionZ(float(getVertexZForPos(int(pos.x), int(pos.y))));
    sprite->setAnchorPoint(Vec2());
    sprite->setOpacity(getOpacity());
    sprite->setFlippedX(false);
    sprite->setFlippedY(false);
    sprite->setRotation(0.0f);
    if (gid & kTMXTileDiagonalFlag) {
        // Turned about its centre, so the tile stays in its cell.
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        const Size size = sprite->getContentSize();
        const Vec2 at = getPositionAt(pos);
        // After a quarter turn width and height trade places: a 32 by 16 sprite covers 16 by 32,
        // so its centre belongs at (8,16) from the cell's corner.
        sprite->setPosition(Vec2(at.x + size.height / 2, at.y + size.width / 2));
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

} // namespace experimental
} // namespace gx
