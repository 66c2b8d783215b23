#pragma once

#include <memory>
#include <string>

#include "host/surface/RenderTarget.h"
#include "host/surface/Surface.h"

namespace host {

// OpenGL ES 2.0 without a display: Mesa's surfaceless EGL platform, an
// RGBA8/depth 24/stencil 8 pbuffer config, drawing into our own frame buffers.
// Multisampling is resolved when a frame is read back.
class HeadlessSurface : public Surface {
public:
    static std::unique_ptr<Surface> create(const SurfaceConfig& config, std::string* reason = nullptr);
    ~HeadlessSurface() override;

    const char* backendName() const override { return "headless"; }
    bool makeCurrent() override;
    void present() override;
    unsigned drawFramebuffer() const override { return _target.drawFramebuffer(); }
    int pixelWidth() const override { return _width; }
    int pixelHeight() const override { return _height; }
    float contentScale() const override { return _contentScale; }
    int samples() const override { return _target.samples(); }
    bool readPixels(Pixels& out) override;

private:
    HeadlessSurface() = default;
    bool init(const SurfaceConfig& config, std::string* reason);

    void* _display = nullptr; // EGLDisplay
    void* _context = nullptr; // EGLContext
    void* _pbuffer = nullptr; // EGLSurface
    int _width = 0;
    int _height = 0;
    float _contentScale = 1.0f;
    bool _presented = false;
    bool _resolved = false;
    RenderTarget _target;
};

} // namespace host
