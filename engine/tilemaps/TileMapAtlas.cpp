/*
 * Shows a tile map kept in a 24-bit TGA image, where each pixel is a cell and its first byte the
 * tile number, 0 for an empty cell. initWithTileFile loads the image, sizes the atlas by the count
 * of filled cells and has updateAtlasValues write a quad for each. The quad's index is remembered
 * in _posToAtlasIndex by cell, and setTile uses it to rewrite a single quad. The pixels stay in
 * _TGAInfo until releaseMap, a new initialisation or the destructor frees them.
 */
#include "tilemaps/TileMapAtlas.h"

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "director/Director.h"
#include "io/FileUtils.h"
#include "renderer/ImageTGA.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "io/MissingFile.h"

namespace gx {

namespace {

// The comma keeps cells apart: (1, 12) and (11, 2) would both be "112" without it.
std::string cellKey(int x, int y) {
    return std::to_string(x) + "," + std::to_string(y);
}

} // namespace

TileMapAtlas* TileMapAtlas::create(const std::string& tile, const std::string& mapFile, int tileWidth,
                                   int tileHeight) {
    auto* map = new (std::nothrow) TileMapAtlas();
    if (map && map->initWithTileFile(tile, mapFile, tileWidth, tileHeight)) {
        map->autorelease();
        return map;
    }
    delete map;
    return nullptr;
}

TileMapAtlas::TileMapAtlas() = default;

TileMapAtlas::~TileMapAtlas() {
    tgaDestroy(_TGAInfo);
}

bool TileMapAtlas::initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth,
                                    int tileHeight) {
    // Frees the image of an earlier initialisation before the pointer is overwritten below.
    tgaDestroy(_TGAInfo);
    const std::string mapPath = FileUtils::getInstance()->fullPathForFilename(mapFile);
    if (mapPath.empty())
        MissingFile::note(mapFile, "tile map", "TileMapAtlas");
    _TGAInfo = tgaLoad(mapPath);
    if (!_TGAInfo || _TGAInfo->status != TGA_OK || !_TGAInfo->imageData) {
        log("TileMapAtlas: cannot read the map image %s", mapFile.c_str());
        return false;
    }
    // Tile numbers are read three bytes a pixel.
    if (_TGAInfo->pixelDepth != 24) {
        log("TileMapAtlas: the map image %s has %d bits a pixel, not 24", mapFile.c_str(),
            int(_TGAInfo->pixelDepth));
        return false;
    }
    // The count comes first because the base class is given it as the number of items to make room
    // for. The quads can only be written after that call, when the atlas exists.
    _itemsToRender = countTiles(_TGAInfo);
    if (!AtlasNode::initWithTileFile(tile, tileWidth, tileHeight, _itemsToRender))
        return false;
    updateAtlasValues();
    // The size covers the whole grid, empty cells included: a 10 x 8 image with items of 32 x 32
    // gives 320 x 256.
    setContentSize(
        Size(float(_TGAInfo->width) * float(_itemWidth), float(_TGAInfo->height) * float(_itemHeight)));
    return true;
}

// Applies the same test for a filled cell as forEachTile, so the count matches the quads written.
// The byte index is (x + y * width) * 3: x = 2, y = 1 in a width of 10 gives 36.
int TileMapAtlas::countTiles(const TGAImage* image) {
    if (!image || !image->imageData || image->width <= 0 || image->height <= 0)
        return 0;
    int count = 0;
    const int width = image->width;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < image->height; ++y)
            if (image->imageData[(std::size_t(x) + std::size_t(y) * std::size_t(width)) * 3] != 0)
                ++count;
    return count;
}

// Walks column by column and numbers only the filled cells, so the quad indexes have no gaps. It
// stops at the limit, which keeps them below the atlas capacity.
void TileMapAtlas::forEachTile(const TGAImage* image, int limit,
                               const std::function<void(int x, int y, int quadIndex)>& cell) {
    if (!image || !image->imageData || image->width <= 0 || image->height <= 0)
        return;
    int index = 0;
    const int width = image->width;
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < image->height && index < limit; ++y) {
            if (image->imageData[(std::size_t(x) + std::size_t(y) * std::size_t(width)) * 3] != 0) {
                cell(x, y, index);
                ++index;
            }
        }
    }
}

V3F_C4B_T2F_Quad TileMapAtlas::makeQuad(int x, int y, std::uint8_t tile, const QuadLayout& layout) {
    // Tile 10 with 8 items a row lies in row 1, column 2. With no items a row the division is
    // skipped and the tiles count as one long row.
    const int row = layout.itemsPerRow > 0 ? tile / layout.itemsPerRow : 0;
    const int column = layout.itemsPerRow > 0 ? tile % layout.itemsPerRow : tile;
    const float iw = float(layout.itemWidth);
    const float ih = float(layout.itemHeight);
    const float s = layout.contentScaleFactor;
    // A missing texture size is replaced by 1 to avoid a division by zero.
    const float textureWide = layout.texturePixels.width > 0 ? layout.texturePixels.width : 1.0f;
    const float textureHigh = layout.texturePixels.height > 0 ? layout.texturePixels.height : 1.0f;
    // Texture coordinates are fractions of the texture: column 2 of 32-pixel items at scale 1 in a
    // 256-pixel texture spans 0.25 to 0.375.
    const float left = iw * s * float(column) / textureWide;
    const float right = left + iw * s / textureWide;
    const float top = ih * s * float(row) / textureHigh;
    const float bottom = top + ih * s / textureHigh;

    V3F_C4B_T2F_Quad quad;
    // Texture rows count downwards while vertices go up, so the top corners take the smaller
    // texture coordinate and the larger y.
    quad.tl.texCoords = Tex2F(left, top);
    quad.tr.texCoords = Tex2F(right, top);
    quad.bl.texCoords = Tex2F(left, bottom);
    quad.br.texCoords = Tex2F(right, bottom);
    const float px = float(x) * iw;
    const float py = float(y) * ih;
    quad.bl.vertices = Vec3(px, py, 0.0f);
    quad.br.vertices = Vec3(px + iw, py, 0.0f);
    quad.tl.vertices = Vec3(px, py + ih, 0.0f);
    quad.tr.vertices = Vec3(px + iw, py + ih, 0.0f);
    quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = layout.colour;
    return quad;
}

// Gathers the node's state once, so that makeQuad depends on its arguments alone and a full update
// and setTile build equal quads.
TileMapAtlas::QuadLayout TileMapAtlas::currentLayout() const {
    QuadLayout layout;
    layout.itemWidth = _itemWidth;
    layout.itemHeight = _itemHeight;
    layout.itemsPerRow = _itemsPerRow;
    layout.contentScaleFactor = Director::currentContentScaleFactor();
    if (Texture2D* texture = getTexture())
        layout.texturePixels = Size(float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
    layout.colour = Color4B(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    return layout;
}

void TileMapAtlas::updateAtlasValues() {
    if (!_TGAInfo || !_textureAtlas)
        return;
    const QuadLayout layout = currentLayout();
    TextureAtlas* atlas = _textureAtlas.get();
    // The atlas may hold fewer quads than there are filled cells; the cells beyond get no quad and
    // no index entry.
    const int limit = int(std::min<std::int64_t>(_itemsToRender, atlas->getCapacity()));
    const int width = _TGAInfo->width;
    forEachTile(_TGAInfo, limit, [&](int x, int y, int index) {
        const std::uint8_t red =
            _TGAInfo->imageData[(std::size_t(x) + std::size_t(y) * std::size_t(width)) * 3];
        atlas->updateQuad(makeQuad(x, y, red, layout), index);
        _posToAtlasIndex[cellKey(x, y)] = Value(index);
    });
}

unsigned char* TileMapAtlas::pixelAt(const Vec2& position) const {
    if (!_TGAInfo || !_TGAInfo->imageData)
        return nullptr;
    // Written as negated comparisons so that NaN is refused as well. This has to come before the
    // casts to int, which are undefined for such values.
    if (!(position.x >= 0.0f) || !(position.y >= 0.0f) || !(position.x < float(_TGAInfo->width)) ||
        !(position.y < float(_TGAInfo->height)))
        return nullptr;
    // Fractions are cut, so x = 3.7 means column 3.
    const std::size_t index =
        std::size_t(int(position.x)) + std::size_t(int(position.y)) * std::size_t(_TGAInfo->width);
    return _TGAInfo->imageData + index * 3;
}

// Black is returned outside the map, and also once the image has been released.
Color3B TileMapAtlas::getTileAt(const Vec2& position) const {
    const unsigned char* pixel = pixelAt(position);
    if (!pixel)
        return Color3B(0, 0, 0);
    return Color3B(pixel[0], pixel[1], pixel[2]);
}

void TileMapAtlas::setTile(const Color3B& tile, const Vec2& position) {
    unsigned char* pixel = pixelAt(position);
    // An empty cell was given no quad, so it cannot be filled afterwards and the call does
    // nothing.
    if (!pixel || pixel[0] == 0)
        return;
    // pixelAt points into the image itself, so getTileAt returns the new colour even if no quad is
    // rewritten below.
    pixel[0] = tile.r;
    pixel[1] = tile.g;
    pixel[2] = tile.b;
    const int x = int(position.x);
    const int y = int(position.y);
    auto it = _posToAtlasIndex.find(cellKey(x, y));
    // A cell beyond the atlas has no quad to rewrite.
    if (it == _posToAtlasIndex.end() || !_textureAtlas)
        return;
    const int index = it->second.asInt();
    if (index < 0 || index >= _textureAtlas->getCapacity())
        return;
    _textureAtlas->updateQuad(makeQuad(x, y, tile.r, currentLayout()), index);
}

void TileMapAtlas::releaseMap() {
    tgaDestroy(_TGAInfo);
    // Cleared so that the destructor does not free the image twice and later lookups find no map.
    // The quads already in the atlas are untouched.
    _TGAInfo = nullptr;
}

} // namespace gx
