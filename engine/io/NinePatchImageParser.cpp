#include "io/NinePatchImageParser.h"

namespace gx {

bool NinePatchImageParser::isNinePatchImage(const std::string& filepath) {
    static const std::string suffix = ".9.png";
    return filepath.size() > suffix.size() &&
           filepath.compare(filepath.size() - suffix.size(), suffix.size(), suffix) == 0;
}

NinePatchImageParser::NinePatchImageParser(const NinePatchPixels& image, const Rect& frame, bool rotated)
    : _image(image), _imageFrame(frame), _isRotated(rotated) {}

NinePatchImageParser::~NinePatchImageParser() = default;

void NinePatchImageParser::setSpriteFrameInfo(const NinePatchPixels& image, const Rect& frame, bool rotated) {
    _image = image;
    _imageFrame = frame;
    _isRotated = rotated;
}

int NinePatchImageParser::alphaAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= _image.width || y >= _image.height)
        return 0;
    const auto index = (static_cast<long long>(y) * _image.width + x) * 4 + 3;
    return _image.data[index];
}

NinePatchImageParser::Run NinePatchImageParser::scan(int x, int y, int dx, int dy, int length) const {
    Run run;
    int last = alphaAt(x, y);
    for (int i = 0; i <= length; ++i) {
        // The position just past the region counts as transparent, whatever lies there,
        // so a run that reaches the region's end ends there.
        const int alpha = i < length ? alphaAt(x + i * dx, y + i * dy) : 0;
        if (alpha != last) {
            if (alpha != 0) {
                run.start = i;
            } else {
                run.end = i;
                break;
            }
        }
        last = alpha;
    }
    return run;
}

Rect NinePatchImageParser::parseCapInset() const {
    if (!_image.data || !_image.isRGBA8888 || _image.width <= 0 || _image.height <= 0)
        return Rect();
    const int fx = static_cast<int>(_imageFrame.origin.x);
    const int fy = static_cast<int>(_imageFrame.origin.y);
    const int frameW = static_cast<int>(_imageFrame.size.width);
    const int frameH = static_cast<int>(_imageFrame.size.height);

    // A rotated region is frameH pixels across and frameW down; its right column holds
    // the unrotated top edge.
    const Run top = scan(fx, fy, 1, 0, _isRotated ? frameH : frameW);
    const Run side = scan(_isRotated ? fx + frameH - 1 : fx, fy, 0, 1, _isRotated ? frameW : frameH);

    Rect insets;
    if (!_isRotated) {
        insets.setRect(static_cast<float>(top.start), static_cast<float>(side.start),
                       static_cast<float>(top.end - top.start), static_cast<float>(side.end - side.start));
    } else {
        // The side run gives the unrotated x range, the top run the unrotated y range
        // counted from the region's bottom.
        // An edge without marks gives zero, as it does unrotated.
        insets.setRect(static_cast<float>(side.start),
                       static_cast<float>(top.end != 0 ? frameH - top.end : 0),
                       static_cast<float>(side.end - side.start), static_cast<float>(top.end - top.start));
    }
    const float scale = _contentScaleFactor;
    insets.setRect(insets.origin.x / scale, insets.origin.y / scale, insets.size.width / scale,
                   insets.size.height / scale);
    return insets;
}

} // namespace gx
