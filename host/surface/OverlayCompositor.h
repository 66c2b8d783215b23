#pragma once

#include <vector>

#include "host/surface/OverlaySource.h"

namespace host {

// Draws an overlay picture as one textured quad with premultiplied blending over the
// finished frame in a frame buffer. It has its own program, buffer and texture and puts
// back every piece of GL state it touches, so the engine's state cache stays true. Only
// the changed rows are uploaded, as BGRA where the driver takes it, else swizzled.
// Every call needs the owning context current.
class OverlayCompositor {
public:
    OverlayCompositor() = default;
    ~OverlayCompositor();
    OverlayCompositor(const OverlayCompositor&) = delete;
    OverlayCompositor& operator=(const OverlayCompositor&) = delete;

    // Draws the image into the framebuffer of the given pixel size; false when the GL
    // objects could not be made.
    bool composite(unsigned framebuffer, int width, int height, const OverlayImage& image);
    // Frees the GL objects (context current).
    void release();

private:
    bool create();
    void upload(const OverlayImage& image);

    bool _failed = false;
    bool _bgra = false;
    unsigned _program = 0;
    unsigned _buffer = 0;
    unsigned _texture = 0;
    int _textureWidth = 0;
    int _textureHeight = 0;
    std::vector<unsigned char> _swizzled;
};

} // namespace host
