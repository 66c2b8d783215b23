#pragma once

#include <string>

#include "host/surface/Pixels.h"

namespace host {

class SurfaceListener;

enum class PixelFormat { RGBA8, RGB565 };

// GL internal formats of the depth buffer.
constexpr unsigned kDepthNone = 0;
constexpr unsigned kDepth16 = 0x81A5;
constexpr unsigned kDepth24Stencil8 = 0x88F0;

// What the application asks of its drawing surface. Sizes are in points;
// the surface has width * contentScale by height * contentScale pixels.
struct SurfaceConfig {
    int width = 960;
    int height = 640;
    float contentScale = 1.0f;
    PixelFormat pixelFormat = PixelFormat::RGBA8;
    unsigned depthFormat = kDepth24Stencil8;
    int samples = 0; // multisampling when above 0, capped by the driver's maximum
    bool forceHeadless = false;
    std::string title = "Vostel";
};

// An OpenGL ES 2.0 context with its drawing target. The engine draws into
// drawFramebuffer() (its "default" frame buffer, not GL name 0).
class Surface {
public:
    virtual ~Surface() = default;

    virtual const char* backendName() const = 0;
    // Makes the context current; it also starts a frame for readPixels().
    virtual bool makeCurrent() = 0;
    // Ends the frame. A window resolves multisampling, discards the multisample and depth
    // buffers and swaps; headless, the resolve waits until the frame is read back.
    virtual void present() = 0;
    virtual unsigned drawFramebuffer() const = 0;
    virtual int pixelWidth() const = 0;
    virtual int pixelHeight() const = 0;
    virtual float contentScale() const = 0;
    // Samples per pixel in use; 0 without multisampling.
    virtual int samples() const = 0;
    // The frame being drawn, or right after present() the frame presented; RGBA8, top row first.
    virtual bool readPixels(Pixels& out) = 0;
    // Display refreshes per buffer swap; windows only.
    virtual void setSwapInterval(int refreshes) { (void)refreshes; }
    // Delivers pending window events to the listener; windows only.
    virtual void pollEvents() {}

    bool writePng(const std::string& path, std::string* reason = nullptr);
    double pointWidth() const { return pixelWidth() / static_cast<double>(contentScale()); }
    double pointHeight() const { return pixelHeight() / static_cast<double>(contentScale()); }
    void setListener(SurfaceListener* listener) { _listener = listener; }

protected:
    SurfaceListener* _listener = nullptr;
};

} // namespace host
