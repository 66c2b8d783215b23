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
    unsigned drawFramebuffer() const override { return target_.drawFramebuffer(); }
    int pixelWidth() const override { return width_; }
    int pixelHeight() const override { return height_; }
    float contentScale() const override { return contentScale_; }
    int samples() const override { return target_.samples(); }
    bool readPixels(Pixels& out) override;

private:
    HeadlessSurface() = default;
    bool init(const SurfaceConfig& config, std::string* reason);

    void* display_ = nullptr; // EGLDisplay
    void* context_ = nullptr; // EGLContext
    void* pbuffer_ = nullptr; // EGLSurface
    int width_ = 0;
    int height_ = 0;
    float contentScale_ = 1.0f;
    bool presented_ = false;
    bool resolved_ = false;
    RenderTarget target_;
};

} // namespace host
