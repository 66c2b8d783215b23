#include "host/surface/window/WindowSurface.h"

#include <GLES3/gl3.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cmath>
#include <mutex>

#include "host/app/Failure.h"
#include "host/surface/SurfaceListener.h"

namespace host {

namespace {

// GLFW stays initialised for the life of the process: glfwTerminate would
// close every window and unload the EGL driver, whose allocations would then
// look leaked, and a later window would pay for loading it again.
std::mutex glfwMutex;
bool glfwReady = false;
std::string glfwLastError;

void onGlfwError(int code, const char* text) {
    glfwLastError = std::to_string(code) + ": " + (text ? text : "");
}

WindowSurface* owner(GLFWwindow* window) {
    return static_cast<WindowSurface*>(glfwGetWindowUserPointer(window));
}

} // namespace

std::unique_ptr<Surface> WindowSurface::create(const SurfaceConfig& config, std::string* reason) {
    std::unique_ptr<WindowSurface> surface(new WindowSurface());
    if (!surface->init(config, reason))
        return nullptr;
    return surface;
}

bool WindowSurface::init(const SurfaceConfig& config, std::string* reason) {
    if (config.width <= 0 || config.height <= 0 || !(config.contentScale > 0.0f)) {
        return fail(reason, "bad surface size");
    }
    contentScale_ = config.contentScale;
    {
        std::lock_guard<std::mutex> lock(glfwMutex);
        glfwSetErrorCallback(onGlfwError);
        glfwLastError.clear();
        if (!glfwReady && !glfwInit()) {
            return fail(reason, "glfwInit failed: " + glfwLastError);
        }
        glfwReady = true;
    }
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    // The window size in screen coordinates is the surface size in pixels on X11.
    int width = static_cast<int>(std::lround(config.width * static_cast<double>(contentScale_)));
    int height = static_cast<int>(std::lround(config.height * static_cast<double>(contentScale_)));
    window_ = glfwCreateWindow(width, height, config.title.c_str(), nullptr, nullptr);
    if (!window_) {
        return fail(reason, "glfwCreateWindow failed: " + glfwLastError);
    }
    glfwSetWindowUserPointer(window_, this);
    glfwMakeContextCurrent(window_);
    glfwGetFramebufferSize(window_, &width_, &height_);

    useTarget_ = false;
    // Without a target of our own the frame is drawn straight into the window.
    if (target_.create(width_, height_, config.pixelFormat, config.depthFormat, config.samples)) {
        // Without blits the frame could not reach the window.
        if (target_.canBlit())
            useTarget_ = true;
        else
            target_.destroy();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer());
    glViewport(0, 0, width_, height_);

    glfwSetWindowFocusCallback(window_, onFocus);
    glfwSetWindowIconifyCallback(window_, onIconify);
    glfwSetWindowCloseCallback(window_, onClose);
    glfwSetMouseButtonCallback(window_, onMouseButton);
    glfwSetCursorPosCallback(window_, onCursor);
    glfwSetCharCallback(window_, onChar);
    glfwSetKeyCallback(window_, onKey);
    return true;
}

WindowSurface::~WindowSurface() {
    if (window_) {
        glfwMakeContextCurrent(window_);
        target_.destroy();
        glfwMakeContextCurrent(nullptr);
        glfwDestroyWindow(window_);
    }
}

unsigned WindowSurface::drawFramebuffer() const {
    return useTarget_ ? target_.drawFramebuffer() : 0;
}

bool WindowSurface::makeCurrent() {
    presented_ = false;
    if (glfwGetCurrentContext() != window_) {
        if (glfwGetCurrentContext())
            glFlush();
        glfwMakeContextCurrent(window_);
    }
    return glfwGetCurrentContext() == window_;
}

void WindowSurface::present() {
    if (useTarget_) {
        target_.resolve();
        target_.discard();
        target_.copyTo(0);
    }
    glfwSwapBuffers(window_);
    if (useTarget_)
        target_.bindForDrawing();
    presented_ = true;
}

bool WindowSurface::readPixels(Pixels& out) {
    if (!useTarget_)
        return false; // the window's back buffer is undefined after a swap
    if (glfwGetCurrentContext() != window_)
        glfwMakeContextCurrent(window_);
    return target_.read(out, !presented_);
}

void WindowSurface::setSwapInterval(int refreshes) {
    if (glfwGetCurrentContext() != window_)
        glfwMakeContextCurrent(window_);
    glfwSwapInterval(refreshes);
}

void WindowSurface::pollEvents() {
    glfwPollEvents();
}

void WindowSurface::toPixels(double x, double y, float& px, float& py) const {
    int windowWidth = 0;
    int windowHeight = 0;
    glfwGetWindowSize(window_, &windowWidth, &windowHeight);
    px = static_cast<float>(windowWidth > 0 ? x * width_ / windowWidth : x);
    py = static_cast<float>(windowHeight > 0 ? y * height_ / windowHeight : y);
}

void WindowSurface::onFocus(GLFWwindow* window, int focused) {
    WindowSurface* self = owner(window);
    if (self && self->listener_)
        self->listener_->surfaceFocusChanged(focused == GLFW_TRUE);
}

void WindowSurface::onIconify(GLFWwindow* window, int iconified) {
    WindowSurface* self = owner(window);
    if (self && self->listener_)
        self->listener_->surfaceIconified(iconified == GLFW_TRUE);
}

void WindowSurface::onClose(GLFWwindow* window) {
    WindowSurface* self = owner(window);
    if (self && self->listener_)
        self->listener_->surfaceCloseRequested();
}

void WindowSurface::onMouseButton(GLFWwindow* window, int button, int action, int) {
    WindowSurface* self = owner(window);
    if (!self || !self->listener_ || button != GLFW_MOUSE_BUTTON_LEFT)
        return;
    double x = 0;
    double y = 0;
    glfwGetCursorPos(window, &x, &y);
    float px = 0;
    float py = 0;
    self->toPixels(x, y, px, py);
    self->listener_->surfaceMouseButton(action == GLFW_PRESS, px, py);
}

void WindowSurface::onCursor(GLFWwindow* window, double x, double y) {
    WindowSurface* self = owner(window);
    if (!self || !self->listener_)
        return;
    float px = 0;
    float py = 0;
    self->toPixels(x, y, px, py);
    self->listener_->surfaceMouseMoved(px, py);
}

void WindowSurface::onChar(GLFWwindow* window, unsigned codepoint) {
    WindowSurface* self = owner(window);
    if (self && self->listener_)
        self->listener_->surfaceCharacter(codepoint);
}

void WindowSurface::onKey(GLFWwindow* window, int key, int, int action, int) {
    WindowSurface* self = owner(window);
    if (!self || !self->listener_ || action == GLFW_RELEASE)
        return;
    if (key == GLFW_KEY_BACKSPACE)
        self->listener_->surfaceKey(SurfaceKey::Backspace);
    else if (key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER)
        self->listener_->surfaceKey(SurfaceKey::Return);
}

} // namespace host
