#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace gx {

// One tileset of a TMX map: where its tiles lie in its image.
class TMXTilesetInfo : public Ref {
public:
    std::string _name;
    int _firstGid = 0;
    Size _tileSize;
    int _spacing = 0;
    int _margin = 0;
    Vec2 _tileOffset;
    // The image path as the reader resolved it.
    std::string _sourceImage;
    // Filled from the tileset texture by the layer nodes before they ask for rectangles.
    Size _imageSize;
    // The "source" attribute of the image element as written.
    std::string _writtenSourceImage;

    TMXTilesetInfo() = default;
    ~TMXTilesetInfo() override = default;

    // The tile's rectangle in the image, in pixels; the flip flags are ignored.
    Rect getRectForGID(std::uint32_t gid) const;
};

} // namespace gx
