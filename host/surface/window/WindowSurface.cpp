/*
 * Opens a GLFW window with an EGL-made OpenGL ES context and turns its input callbacks into
 * SurfaceListener calls. A frame starts with makeCurrent, is drawn into drawFramebuffer(), and
 * reaches the screen through present, which resolves the target, adds the overlay and swaps. When
 * the target cannot be created or cannot blit, drawing goes to framebuffer 0 and readPixels
 * returns false. Callbacks find their object through the window's user pointer, and pointer
 * positions pass through toPixels so that listeners get framebuffer pixels.
 */
#include "host/surface/window/WindowSurface.h"

#include <GLES3/gl3.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cmath>
#include <mutex>

#include "host/app/Failure.h"
#include "host/device/Pasteboard.h"
#include "host/surface/SurfaceListener.h"

namespace host {

namespace {

// GLFW stays initialised for the life of the process: glfwTerminate would
// close every window and unload the EGL driver, whose allocations would then
// look leaked, and a later window would pay for loading it again.
std::mutex glfwMutex;
// Set only after glfwInit has succeeded, so a failed start is tried again by the next init.
bool glfwReady = false;
std::string glfwLastError;

void onGlfwError(int code, const char* text) {
    glfwLastError = std::to_string(code) + ": " + (text ? text : "");
}

WindowSurface* owner(GLFWwindow* window) {
    return static_cast<WindowSurface*>(glfwGetWindowUserPointer(window));
}

} // namespace

// On failure the half-built surface is destroyed here; its destructor does nothing while _window
// is null.
std::unique_ptr<Surface> WindowSurface::create(const SurfaceConfig& config, std::string* reason) {
    std::unique_ptr<WindowSurface> surface(new WindowSurface());
    if (!surface->init(config, reason))
        return nullptr;
    return surface;
}

bool WindowSurface::init(const SurfaceConfig& config, std::string* reason) {
    // Written as a negated comparison so that a NaN scale is rejected too.
    if (config.width <= 0 || config.height <= 0 || !(config.contentScale > 0.0f)) {
        return fail(reason, "bad surface size");
    }
    _contentScale = config.contentScale;
    {
        std::lock_guard<std::mutex> lock(glfwMutex);
        glfwSetErrorCallback(onGlfwError);
        glfwLastError.clear();
        if (!glfwReady && !glfwInit()) {
            return fail(reason, "glfwInit failed: " + glfwLastError);
        }
        glfwReady = true;
    }
    // Hints persist in GLFW from one window to the next, so start from the defaults.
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
    int width = static_cast<int>(std::lround(config.width * static_cast<double>(_contentScale)));
    // Rounds to the nearest pixel, halves upwards: 333 at scale 1.5 is 499.5 and becomes 500.
    int height = static_cast<int>(std::lround(config.height * static_cast<double>(_contentScale)));
    _window = glfwCreateWindow(width, height, config.title.c_str(), nullptr, nullptr);
    if (!_window) {
        return fail(reason, "glfwCreateWindow failed: " + glfwLastError);
    }
    // Must precede the callback registration below, since owner() reads this pointer.
    glfwSetWindowUserPointer(_window, this);
    glfwMakeContextCurrent(_window);
    // The real framebuffer size replaces the requested one; the target, the viewport and toPixels
    // all use it.
    glfwGetFramebufferSize(_window, &_width, &_height);

    _useTarget = false;
    // Without a target of our own the frame is drawn straight into the window.
    if (_target.create(_width, _height, config.pixelFormat, config.depthFormat, config.samples)) {
        // Without blits the frame could not reach the window.
        if (_target.canBlit())
            _useTarget = true;
        else
            _target.destroy();
    }
    // Depends on _useTarget, so the choice above has to be settled first.
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer());
    glViewport(0, 0, _width, _height);

    glfwSetWindowFocusCallback(_window, onFocus);
    glfwSetWindowIconifyCallback(_window, onIconify);
    glfwSetWindowCloseCallback(_window, onClose);
    glfwSetMouseButtonCallback(_window, onMouseButton);
    glfwSetCursorPosCallback(_window, onCursor);
    glfwSetCharCallback(_window, onChar);
    glfwSetKeyCallback(_window, onKey);
    glfwSetScrollCallback(_window, onScroll);
    // The clipboard lambdas hold the raw window handle, so the destructor must unregister them
    // before it destroys the window.
    GLFWwindow* window = _window;
    Pasteboard::general().setSystemClipboard(
        [window] {
            // GLFW owns the returned string and gives null when there is no text, hence the copy
            // and the empty fallback.
            const char* text = glfwGetClipboardString(window);
            return std::string(text ? text : "");
        },
        [window](const std::string& text) { glfwSetClipboardString(window, text.c_str()); });
    return true;
}

WindowSurface::~WindowSurface() {
    if (_window) {
        Pasteboard::general().setSystemClipboard(nullptr, nullptr);
        // GL objects can only be released with their context current, so the overlay and target go
        // before the window.
        glfwMakeContextCurrent(_window);
        releaseOverlay();
        _target.destroy();
        glfwMakeContextCurrent(nullptr);
        glfwDestroyWindow(_window);
    }
}

unsigned WindowSurface::drawFramebuffer() const {
    return _useTarget ? _target.drawFramebuffer() : 0;
}

bool WindowSurface::makeCurrent() {
    // Marks the start of a new frame, which readPixels later tells apart from a presented one.
    _presented = false;
    if (glfwGetCurrentContext() != _window) {
        // Submits the other context's pending commands before leaving it; glFlush needs a current
        // context.
        if (glfwGetCurrentContext())
            glFlush();
        glfwMakeContextCurrent(_window);
    }
    return glfwGetCurrentContext() == _window;
}

void WindowSurface::present() {
    if (_useTarget) {
        _target.resolve();
        // Drawn after the resolve, so the overlay lands in the single-sampled image that copyTo
        // then puts in the window.
        drawOverlay(_target.resolvedFramebuffer());
        _target.discard();
        _target.copyTo(0);
    } else {
        drawOverlay(0);
    }
    glfwSwapBuffers(_window);
    // Sends later drawing back to the target, as framebuffer 0 was just the copy's destination.
    if (_useTarget)
        _target.bindForDrawing();
    _presented = true;
}

bool WindowSurface::readPixels(Pixels& out) {
    if (!_useTarget)
        return false; // the window's back buffer is undefined after a swap
    if (glfwGetCurrentContext() != _window)
        glfwMakeContextCurrent(_window);
    // The flag is true only for a frame that present has not yet resolved.
    return _target.read(out, !_presented);
}

// The interval belongs to the current context, so this window's context is made current and stays
// so.
void WindowSurface::setSwapInterval(int refreshes) {
    if (glfwGetCurrentContext() != _window)
        glfwMakeContextCurrent(_window);
    glfwSwapInterval(refreshes);
}

void WindowSurface::pollEvents() {
    // The static callbacks below run inside this call, on the calling thread.
    glfwPollEvents();
}

// Scales window coordinates to framebuffer pixels: x = 100 in an 800-wide window with a 1600-wide
// framebuffer gives 200. A zero window size leaves the value unscaled, avoiding a division by
// zero.
void WindowSurface::toPixels(double x, double y, float& px, float& py) const {
    int windowWidth = 0;
    int windowHeight = 0;
    glfwGetWindowSize(_window, &windowWidth, &windowHeight);
    px = static_cast<float>(windowWidth > 0 ? x * _width / windowWidth : x);
    py = static_cast<float>(windowHeight > 0 ? y * _height / windowHeight : y);
}

void WindowSurface::onFocus(GLFWwindow* window, int focused) {
    WindowSurface* self = owner(window);
    if (self && self->_listener)
        self->_listener->surfaceFocusChanged(focused == GLFW_TRUE);
}

void WindowSurface::onIconify(GLFWwindow* window, int iconified) {
    WindowSurface* self = owner(window);
    if (self && self->_listener)
        self->_listener->surfaceIconified(iconified == GLFW_TRUE);
}

void WindowSurface::onClose(GLFWwindow* window) {
    WindowSurface* self = owner(window);
    if (self && self->_listener)
        self->_listener->surfaceCloseRequested();
}

void WindowSurface::onMouseButton(GLFWwindow* window, int button, int action, int) {
    WindowSurface* self = owner(window);
    if (!self || !self->_listener || button != GLFW_MOUSE_BUTTON_LEFT)
        return;
    double x = 0;
    double y = 0;
    // The button callback carries no position, so ask for the cursor's.
    glfwGetCursorPos(window, &x, &y);
    float px = 0;
    float py = 0;
    self->toPixels(x, y, px, py);
    self->_listener->surfaceMouseButton(action == GLFW_PRESS, px, py);
}

void WindowSurface::onCursor(GLFWwindow* window, double x, double y) {
    WindowSurface* self = owner(window);
    if (!self || !self->_listener)
        return;
    float px = 0;
    float py = 0;
    self->toPixels(x, y, px, py);
    self->_listener->surfaceMouseMoved(px, py);
}

void WindowSurface::onChar(GLFWwindow* window, unsigned codepoint) {
    WindowSurface* self = owner(window);
    if (self && self->_listener)
        self->_listener->surfaceCharacter(codepoint);
}

// Handles editing and arrow keys, while text arrives through onChar. Repeats pass like presses, so
// a held Backspace keeps deleting; other keys are ignored.
void WindowSurface::onKey(GLFWwindow* window, int key, int, int action, int) {
    WindowSurface* self = owner(window);
    if (!self || !self->_listener || action == GLFW_RELEASE)
        return;
    if (key == GLFW_KEY_BACKSPACE)
        self->_listener->surfaceKey(SurfaceKey::Backspace);
    else if (key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER)
        self->_listener->surfaceKey(SurfaceKey::Return);
    else if (key == GLFW_KEY_LEFT)
        self->_listener->surfaceKey(SurfaceKey::Left);
    else if (key == GLFW_KEY_RIGHT)
        self->_listener->surfaceKey(SurfaceKey::Right);
    else if (key == GLFW_KEY_UP)
        self->_listener->surfaceKey(SurfaceKey::Up);
    else if (key == GLFW_KEY_DOWN)
        self->_listener->surfaceKey(SurfaceKey::Down);
}

void WindowSurface::onScroll(GLFWwindow* window, double dx, double dy) {
    WindowSurface* self = owner(window);
    if (!self || !self->_listener)
        return;
    double x = 0;
    double y = 0;
    glfwGetCursorPos(window, &x, &y);
    float px = 0;
    float py = 0;
    self->toPixels(x, y, px, py);
    // Only the position is converted; the scroll offsets stay in GLFW's units.
    self->_listener->surfaceScroll(px, py, dx, dy);
}

} // namespace host
