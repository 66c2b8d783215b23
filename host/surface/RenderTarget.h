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

    unsigned drawFramebuffer() const { return msaaFramebuffer_ ? msaaFramebuffer_ : framebuffer_; }
    unsigned resolvedFramebuffer() const { return framebuffer_; }
    int samples() const { return samples_; }
    bool canBlit() const { return es3_; }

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
    int width_ = 0;
    int height_ = 0;
    unsigned depthFormat_ = 0;
    int samples_ = 0;
    bool es3_ = false;
    unsigned framebuffer_ = 0;
    unsigned colorbuffer_ = 0;
    unsigned msaaFramebuffer_ = 0;
    unsigned msaaColorbuffer_ = 0;
    unsigned depthbuffer_ = 0;
};

} // namespace host
