#pragma once

#include <memory>
#include <string>

#include "host/surface/RenderTarget.h"
#include "host/surface/Surface.h"

struct GLFWwindow;

namespace host {

// A GLFW window whose context is OpenGL ES 2.0 made through EGL. Frames are
// drawn into our own frame buffers and copied into the window on present.
class WindowSurface : public Surface {
public:
    static std::unique_ptr<Surface> create(const SurfaceConfig& config, std::string* reason = nullptr);
    ~WindowSurface() override;

    const char* backendName() const override { return "window"; }
    bool makeCurrent() override;
    void present() override;
    unsigned drawFramebuffer() const override;
    int pixelWidth() const override { return _width; }
    int pixelHeight() const override { return _height; }
    float contentScale() const override { return _contentScale; }
    int samples() const override { return _target.samples(); }
    bool readPixels(Pixels& out) override;
    void setSwapInterval(int refreshes) override;
    void pollEvents() override;

private:
    WindowSurface() = default;
    bool init(const SurfaceConfig& config, std::string* reason);
    void toPixels(double x, double y, float& px, float& py) const;

    static void onFocus(GLFWwindow* window, int focused);
    static void onIconify(GLFWwindow* window, int iconified);
    static void onClose(GLFWwindow* window);
    static void onMouseButton(GLFWwindow* window, int button, int action, int mods);
    static void onCursor(GLFWwindow* window, double x, double y);
    static void onChar(GLFWwindow* window, unsigned codepoint);
    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void onScroll(GLFWwindow* window, double dx, double dy);

    GLFWwindow* _window = nullptr;
    bool _useTarget = false; // false on a 2.0-only driver: draw straight into the window
    int _width = 0;
    int _height = 0;
    float _contentScale = 1.0f;
    bool _presented = false;
    RenderTarget _target;
};

} // namespace host
