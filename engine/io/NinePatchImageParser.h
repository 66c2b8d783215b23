#pragma once

#include <string>

#include "math/Rect.h"

namespace gx {

// What the parser reads of a decoded image: its pixel bytes (rows from the top), its
// size in pixels, and whether those bytes are RGBA8888, the only layout it can scan.
struct NinePatchPixels {
    const unsigned char* data = nullptr;
    int width = 0;
    int height = 0;
    bool isRGBA8888 = false;
};

// Reads the stretch marks of a nine-patch image (a name ending in ".9.png"): opaque
// runs in the region's outermost row and column that say which middle part may stretch.
// The region may be stored rotated in the image, as atlases do.
class NinePatchImageParser {
public:
    // Longer than ".9.png" and ending in exactly that (letter case counts).
    static bool isNinePatchImage(const std::string& filepath);

    NinePatchImageParser() = default;
    NinePatchImageParser(const NinePatchPixels& image, const Rect& frame, bool rotated);
    virtual ~NinePatchImageParser();

    void setSpriteFrameInfo(const NinePatchPixels& image, const Rect& frame, bool rotated);
    // Points per pixel of the image divide the insets; 1 until told (the Director's value).
    void setContentScaleFactor(float contentScaleFactor) { _contentScaleFactor = contentScaleFactor; }

    // The cap insets in points; all zero when the edges have no marks or the pixels are
    // not RGBA8888. The scans read only the region's pixels inside the image: the position
    // just past the region (and anything outside the image) counts as transparent, so a
    // run that reaches the region's end stops there.
    Rect parseCapInset() const;

private:
    // The first change to opaque and the next change back to transparent along one edge.
    struct Run {
        int start = 0;
        int end = 0;
    };
    Run scan(int x, int y, int dx, int dy, int length) const;
    int alphaAt(int x, int y) const;

    NinePatchPixels _image;
    Rect _imageFrame;
    bool _isRotated = false;
    float _contentScaleFactor = 1.0f;
};

} // namespace gx
