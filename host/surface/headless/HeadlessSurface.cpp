#include "host/surface/headless/HeadlessSurface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "host/app/Failure.h"

namespace host {

namespace {

// The surfaceless display is initialised once and kept for the life of the
// process: eglTerminate would end it for every surface and unload the driver,
// whose next load costs far more than a surface and whose allocations would
// then look leaked.
std::mutex displayMutex;
bool displayReady = false;

std::string eglErrorText(const char* what) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04X)", what, eglGetError());
    return text;
}

} // namespace

std::unique_ptr<Surface> HeadlessSurface::create(const SurfaceConfig& config, std::string* reason) {
    std::unique_ptr<HeadlessSurface> surface(new HeadlessSurface());
    if (!surface->init(config, reason))
        return nullptr;
    return surface;
}

bool HeadlessSurface::init(const SurfaceConfig& config, std::string* reason) {
    if (config.width <= 0 || config.height <= 0 || !(config.contentScale > 0.0f)) {
        return fail(reason, "bad surface size");
    }
    contentScale_ = config.contentScale;
    width_ = static_cast<int>(std::lround(config.width * static_cast<double>(contentScale_)));
    height_ = static_cast<int>(std::lround(config.height * static_cast<double>(contentScale_)));

    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!clientExtensions || !std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        return fail(reason, "EGL_MESA_platform_surfaceless is not available");
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        return fail(reason, "eglGetPlatformDisplayEXT is not available");
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        return fail(reason, eglErrorText("eglGetPlatformDisplayEXT"));
    }
    display_ = display;
    {
        std::lock_guard<std::mutex> lock(displayMutex);
        if (!displayReady && !eglInitialize(display, nullptr, nullptr)) {
            return fail(reason, eglErrorText("eglInitialize"));
        }
        displayReady = true;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        return fail(reason, eglErrorText("eglBindAPI"));
    }

    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       24,
                                       EGL_STENCIL_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig eglConfig = nullptr;
    EGLint found = 0;
    if (!eglChooseConfig(display, configAttributes, &eglConfig, 1, &found) || found < 1) {
        return fail(reason, "no RGBA8/depth 24/stencil 8 pbuffer config");
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, eglConfig, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        return fail(reason, eglErrorText("eglCreateContext"));
    }
    context_ = context;
    // The context needs a surface to be current on every driver; frames go to our own frame buffers.
    const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    EGLSurface pbuffer = eglCreatePbufferSurface(display, eglConfig, pbufferAttributes);
    if (pbuffer == EGL_NO_SURFACE) {
        return fail(reason, eglErrorText("eglCreatePbufferSurface"));
    }
    pbuffer_ = pbuffer;
    if (!eglMakeCurrent(display, pbuffer, pbuffer, context)) {
        return fail(reason, eglErrorText("eglMakeCurrent"));
    }
    return target_.create(width_, height_, config.pixelFormat, config.depthFormat, config.samples, reason);
}

HeadlessSurface::~HeadlessSurface() {
    if (context_ && eglMakeCurrent(display_, pbuffer_, pbuffer_, context_))
        target_.destroy();
    if (display_) {
        if (eglGetCurrentContext() == context_)
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (pbuffer_)
            eglDestroySurface(display_, pbuffer_);
        if (context_)
            eglDestroyContext(display_, context_);
    }
}

bool HeadlessSurface::makeCurrent() {
    presented_ = false;
    resolved_ = false;
    if (eglGetCurrentContext() == context_)
        return true;
    return eglMakeCurrent(display_, pbuffer_, pbuffer_, context_) == EGL_TRUE;
}

// Without a display the read-back is the only viewer, so the multisample
// buffer is resolved when a frame is read rather than at every present; it is
// not discarded either, since it then still holds the presented frame.
void HeadlessSurface::present() {
    glFlush();
    presented_ = true;
    resolved_ = false;
}

bool HeadlessSurface::readPixels(Pixels& out) {
    if (eglGetCurrentContext() != context_ && !eglMakeCurrent(display_, pbuffer_, pbuffer_, context_))
        return false;
    if (!target_.read(out, !resolved_))
        return false;
    resolved_ = presented_; // a presented frame resolves once; a frame in progress every time
    return true;
}

} // namespace host
