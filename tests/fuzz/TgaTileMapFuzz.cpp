// The TGA tile map's reading of its map image, without GL: bytes through the TGA loader,
// then the tile map's counting and quad layout. Every quad index stays below the count,
// and every pixel read lies inside the image.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "renderer/ImageTGA.h"
#include "renderer/Texture2D.h"
#include "tilemaps/TileMapAtlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gx::TGAImage* image = gx::tgaLoadFromData(data, ssize_t(size));
    if (image && image->status == gx::TGA_OK && image->pixelDepth == 24) {
        const int count = gx::TileMapAtlas::countTiles(image);
        std::vector<gx::V3F_C4B_T2F_Quad> quads(static_cast<std::size_t>(count));
        gx::TileMapAtlas::QuadLayout layout;
        layout.itemWidth = 16;
        layout.itemHeight = 16;
        layout.itemsPerRow = size % 5;
        layout.texturePixels = gx::Size(64, 64);
        int seen = 0;
        gx::TileMapAtlas::forEachTile(image, count, [&](int x, int y, int index) {
            if (index != seen++ || index >= count || x >= image->width || y >= image->height)
                std::abort();
            const std::uint8_t red = image->imageData[(std::size_t(x) + std::size_t(y) * image->width) * 3];
            if (red == 0)
                std::abort();
            quads[std::size_t(index)] = gx::TileMapAtlas::makeQuad(x, y, red, layout);
        });
        if (seen != count)
            std::abort();
    }
    gx::tgaDestroy(image);
    return 0;
}
