#include "renderer/NinePatchImageParser.h"

#include <algorithm>
#include <cmath>

#include "director/Director.h"
#include "renderer/Image.h"

namespace gx {

namespace {

// Frame values are truncated to integers; far-off values are held where no arithmetic on
// them can overflow, which keeps them outside any image all the same.
int64_t truncated(float value) {
    constexpr double kFar = double(int64_t(1) << 40);
    if (std::isnan(value))
        return 0;
    return static_cast<int64_t>(std::clamp(static_cast<double>(value), -kFar, kFar));
}

} // namespace

bool NinePatchImageParser::isNinePatchImage(const std::string& filepath) {
    static const std::string suffix = ".9.png";
    return filepath.size() > suffix.size() &&
           filepath.compare(filepath.size() - suffix.size(), suffix.size(), suffix) == 0;
}

NinePatchImageParser::NinePatchImageParser(Image* image, const Rect& frame, bool rotated)
    : _image(image), _imageFrame(frame), _isRotated(rotated) {}

NinePatchImageParser::~NinePatchImageParser() = default;

void NinePatchImageParser::setSpriteFrameInfo(Image* image, const Rect& frame, bool rotated) {
    _image = image;
    _imageFrame = frame;
    _isRotated = rotated;
}

int NinePatchImageParser::alphaAt(int64_t x, int64_t y) const {
    if (x < 0 || y < 0 || x >= _image->getWidth() || y >= _image->getHeight())
        return 0;
    return _image->getData()[(y * _image->getWidth() + x) * 4 + 3];
}

NinePatchImageParser::Run NinePatchImageParser::scan(int64_t x, int64_t y, bool across,
                                                     int64_t length) const {
    Run run;
    if (length < 0)
        return run;
    // Outside the image every position reads transparent, so only the stretch inside it
    // can change anything: the scan starts where the image starts and stops one past its end.
    const int64_t origin = across ? x : y;
    const int64_t extent = across ? _image->getWidth() : _image->getHeight();
    const int64_t first = std::clamp<int64_t>(-origin, 0, length);
    const int64_t stop = std::clamp<int64_t>(extent - origin, 0, length);
    int last = alphaAt(x, y);
    for (int64_t i = first; i <= stop; ++i) {
        // The position just past the region counts as transparent, whatever lies there,
        // so a run that reaches the region's end ends there.
        const int alpha = i < length ? (across ? alphaAt(x + i, y) : alphaAt(x, y + i)) : 0;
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
    if (!_image || !_image->getData() || _image->getRenderFormat() != PixelFormat::RGBA8888 ||
        _image->getWidth() <= 0 || _image->getHeight() <= 0)
        return Rect();
    const int64_t fx = truncated(_imageFrame.origin.x);
    const int64_t fy = truncated(_imageFrame.origin.y);
    const int64_t frameW = truncated(_imageFrame.size.width);
    const int64_t frameH = truncated(_imageFrame.size.height);

    // A rotated region is frameH pixels across and frameW down; its right column holds
    // the unrotated top edge.
    const Run top = scan(fx, fy, true, _isRotated ? frameH : frameW);
    const Run side = scan(_isRotated ? fx + frameH - 1 : fx, fy, false, _isRotated ? frameW : frameH);

    float x, y, width, height;
    if (!_isRotated) {
        x = float(top.start);
        y = float(side.start);
        width = float(top.end - top.start);
        height = float(side.end - side.start);
    } else {
        // The side run gives the unrotated x range, the top run the unrotated y range
        // counted from the region's bottom. An edge without marks gives zero, as it does
        // unrotated.
        x = float(side.start);
        y = float(top.end != 0 ? frameH - top.end : 0);
        width = float(side.end - side.start);
        height = float(top.end - top.start);
    }
    const float scale = Director::currentContentScaleFactor();
    return Rect(x / scale, y / scale, width / scale, height / scale);
}

} // namespace gx
