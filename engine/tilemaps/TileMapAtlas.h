#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "2d/AtlasNode.h"
#include "base/BindingAnnotations.h"
#include "base/Types.h"
#include "base/Value.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "renderer/VertexTypes.h"

namespace gx {

struct TGAImage;

// A grid of tiles whose tile numbers are the red values of a 24-bit TGA image: each pixel
// is one cell, red 0 leaves it empty, any other red picks that tile of the tile sheet.
// Quads go column by column, the bottom row first within a column.
class TileMapAtlas : public AtlasNode {
public:
    // How a cell's quad is laid out on the tile sheet.
    struct QuadLayout {
        int itemWidth = 0;
        int itemHeight = 0;
        int itemsPerRow = 0;
        float contentScaleFactor = 1.0f;
        Size texturePixels;
        Color4B colour;
    };

    // Null when the map image cannot be read or is not 24-bit, or the tile sheet cannot be loaded.
    static TileMapAtlas* create(const std::string& tile, const std::string& mapFile, int tileWidth,
                                int tileHeight);

    TileMapAtlas();
    ~TileMapAtlas() override;

    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight);

    // The colour of the cell's pixel; black outside the image and after releaseMap.
    Color3B getTileAt(const Vec2& position) const;
    // Gives a non-empty cell a new colour and its quad the tile of the new red value;
    // an empty cell, a position outside the image and a released map change nothing.
    void setTile(const Color3B& tile, const Vec2& position);
    // Frees the map image; tile queries and changes answer nothing from then on.
    void releaseMap();

    void updateAtlasValues() override;

    // The cells of the image with a non-zero red value; 0 for no image.
    static int countTiles(const TGAImage* image);
    // Calls `cell` with each non-empty cell and its quad index, in quad order, for at most
    // `limit` cells.
    static void forEachTile(const TGAImage* image, int limit,
                            const std::function<void(int x, int y, int quadIndex)>& cell);
    // The quad of cell (x, y) showing sheet tile `tile`.
    static V3F_C4B_T2F_Quad makeQuad(int x, int y, std::uint8_t tile, const QuadLayout& layout);

protected:
    QuadLayout currentLayout() const;
    // The pixel of a position inside the image, or null.
    unsigned char* pixelAt(const Vec2& position) const;

    ValueMap _posToAtlasIndex;
    int _itemsToRender = 0;
    TGAImage* _TGAInfo = nullptr;
};

} // namespace gx
