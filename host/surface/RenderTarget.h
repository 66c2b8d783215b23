#pragma once

#include <string>

#include "host/surface/Pixels.h"
#include "host/surface/Surface.h"

namespace host {

// The frame buffers a surface draws into: a single-sample colour buffer that
// holds the finished frame and, with multisampling, a multisample frame buffer
// that is the drawing target and is resolved into it when the frame is shown or read.
// Multisampling uses OpenGL ES 3 (glRenderbufferStorageMultisample,
// glBlitFramebuffer, glInvalidateFramebuffer); on a 2.0-only driver it is off.
// Every call needs the owning context current.
class RenderTarget {
public:
    RenderTarget() = default;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    bool create(int width, int height, PixelFormat pixelFormat, unsigned depthFormat, int samples,
                std::string* reason = nullptr);
    void destroy();

    unsigned drawFramebuffer() const { return _msaaFramebuffer ? _msaaFramebuffer : _framebuffer; }
    unsigned resolvedFramebuffer() const { return _framebuffer; }
    int samples() const { return _samples; }
    bool canBlit() const { return _es3; }

    // Resolves the multisample buffer into the single-sample one (nothing without multisampling).
    void resolve();
    // Discards the drawing target's multisample colour, depth and stencil: the next frame redraws them.
    void discard();
    // Copies the finished frame into another frame buffer of the same size (GL name 0: the window).
    void copyTo(unsigned framebuffer);
    void bindForDrawing();
    // resolveFirst: resolve the drawing target before reading the single-sample buffer.
    bool read(Pixels& out, bool resolveFirst);

private:
    int _width = 0;
    int _height = 0;
    unsigned _depthFormat = 0;
    int _samples = 0;
    bool _es3 = false;
    unsigned _framebuffer = 0;
    unsigned _colorbuffer = 0;
    unsigned _msaaFramebuffer = 0;
    unsigned _msaaColorbuffer = 0;
    unsigned _depthbuffer = 0;
};

} // namespace host
