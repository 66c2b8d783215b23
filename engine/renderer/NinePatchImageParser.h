#pragma once

#include <cstdint>
#include <string>

#include "math/Rect.h"

namespace gx {

class Image;

// Reads the stretch marks of a nine-patch image (a name ending in ".9.png"): opaque
// runs in the region's outermost row and column that say which middle part may stretch.
// The region may be stored rotated in the image, as atlases do.
class NinePatchImageParser {
public:
    // Longer than ".9.png" and ending in exactly that (letter case counts).
    static bool isNinePatchImage(const std::string& filepath);

    NinePatchImageParser() = default;
    // The image is not owned and must outlive the parse.
    NinePatchImageParser(Image* image, const Rect& frame, bool rotated);
    virtual ~NinePatchImageParser();

    void setSpriteFrameInfo(Image* image, const Rect& frame, bool rotated);

    // The cap insets in points (pixels divided by the Director's content scale factor, 1
    // without a Director); all zero when the edges have no marks or the pixels are not
    // RGBA8888. The scans read only the region's pixels inside the image: the position just
    // past the region (and anything outside the image) counts as transparent, so a run
    // that reaches the region's end stops there.
    Rect parseCapInset() const;

private:
    // The first change to opaque and the next change back to transparent along one edge.
    struct Run {
        int64_t start = 0;
        int64_t end = 0;
    };
    Run scan(int64_t x, int64_t y, bool across, int64_t length) const;
    int alphaAt(int64_t x, int64_t y) const;

    Image* _image = nullptr;
    Rect _imageFrame;
    bool _isRotated = false;
};

} // namespace gx
