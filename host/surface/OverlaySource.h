#pragma once

#include <cstdint>

namespace host {

// A picture drawn over the finished frame: premultiplied BGRA bytes (ARGB32 in native
// order), top row first, `stride` bytes a row, at the surface's pixel size. Rows
// [changedFirst, changedEnd) changed since the picture was last handed over.
struct OverlayImage {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int changedFirst = 0;
    int changedEnd = 0;
};

// What the surface asks at every present for the picture to lay over the frame.
class OverlaySource {
public:
    virtual ~OverlaySource() = default;
    // False when nothing is to be shown: the surface then draws nothing more.
    virtual bool prepareOverlay(OverlayImage& image) = 0;
};

} // namespace host
