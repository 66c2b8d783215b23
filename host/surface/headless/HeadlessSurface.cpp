#include "host/surface/headless/HeadlessSurface.h"

#include "host/surface/OverlaySource.h"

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
    _contentScale = config.contentScale;
    _width = static_cast<int>(std::lround(config.width * static_cast<double>(_contentScale)));
    _height = static_cast<int>(std::lround(config.height * static_cast<double>(_contentScale)));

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
    _display = display;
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
    _context = context;
    // The context needs a surface to be current on every driver; frames go to our own frame buffers.
    const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    EGLSurface pbuffer = eglCreatePbufferSurface(display, eglConfig, pbufferAttributes);
    if (pbuffer == EGL_NO_SURFACE) {
        return fail(reason, eglErrorText("eglCreatePbufferSurface"));
    }
    _pbuffer = pbuffer;
    if (!eglMakeCurrent(display, pbuffer, pbuffer, context)) {
        return fail(reason, eglErrorText("eglMakeCurrent"));
    }
    return _target.create(_width, _height, config.pixelFormat, config.depthFormat, config.samples, reason);
}

HeadlessSurface::~HeadlessSurface() {
    if (_context && eglMakeCurrent(_display, _pbuffer, _pbuffer, _context)) {
        releaseOverlay();
        _target.destroy();
    }
    if (_display) {
        if (eglGetCurrentContext() == _context)
            eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (_pbuffer)
            eglDestroySurface(_display, _pbuffer);
        if (_context)
            eglDestroyContext(_display, _context);
    }
}

bool HeadlessSurface::makeCurrent() {
    _presented = false;
    _resolved = false;
    if (eglGetCurrentContext() == _context)
        return true;
    return eglMakeCurrent(_display, _pbuffer, _pbuffer, _context) == EGL_TRUE;
}

// Without a display the read-back is the only viewer, so the multisample
// buffer is resolved when a frame is read rather than at every present; it is
// not discarded either, since it then still holds the presented frame. Like a
// window's swap, present returns with the frame drawn, so frame times count it.
void HeadlessSurface::present() {
    // The native views go over the resolved frame, which is then read as it is. Without
    // them the frame is resolved only when read, as before.
    bool overlaid = false;
    OverlayImage overlay;
    if (takeOverlay(overlay)) {
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        _target.resolve();
        overlaid = compositeOverlay(_target.resolvedFramebuffer(), overlay);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    }
    glFinish();
    _presented = true;
    _resolved = overlaid;
}

bool HeadlessSurface::readPixels(Pixels& out) {
    if (eglGetCurrentContext() != _context && !eglMakeCurrent(_display, _pbuffer, _pbuffer, _context))
        return false;
    if (!_target.read(out, !_resolved))
        return false;
    _resolved = _presented; // a presented frame resolves once; a frame in progress every time
    return true;
}

} // namespace host
