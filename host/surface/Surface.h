#pragma once

#include <memory>
#include <string>

#include "host/surface/Pixels.h"

namespace host {

class OverlayCompositor;
class OverlaySource;
struct OverlayImage;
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
    Surface();
    virtual ~Surface();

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
    // The picture laid over every presented frame (the native views), or null.
    void setOverlaySource(OverlaySource* source) { _overlaySource = source; }
    OverlaySource* overlaySource() const { return _overlaySource; }

protected:
    // Lays the overlay over the finished frame in `framebuffer`; false when nothing is shown.
    bool drawOverlay(unsigned framebuffer);
    // The two halves of drawOverlay, for a surface that has work to do in between.
    bool takeOverlay(OverlayImage& image);
    bool compositeOverlay(unsigned framebuffer, const OverlayImage& image);
    // Frees the overlay's GL objects; surfaces call it while their context is still current.
    void releaseOverlay();

    SurfaceListener* _listener = nullptr;

private:
    OverlaySource* _overlaySource = nullptr;
    std::unique_ptr<OverlayCompositor> _compositor;
};

} // namespace host
