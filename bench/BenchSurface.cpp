/*
 * Sets up what a frame benchmark needs before it draws: a current GL context with its target
 * bound, and a scratch folder on disk. Failure shows as a printed line and an empty result.
 */
#include "BenchSurface.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/AppController.h"
#include "host/surface/SurfaceFactory.h"

namespace bench {

std::unique_ptr<host::Surface> openHeadlessSurface(const char* program, int width, int height) {
    // Frames are timed with the heap setting the program runs with.
    AppController::keepFreedHeap();
    host::SurfaceConfig config;
    config.width = width;
    config.height = height;
    config.forceHeadless = true;
    std::string reason;
    std::unique_ptr<host::Surface> surface = host::SurfaceFactory::create(config, &reason);
    if (!surface || !surface->makeCurrent()) {
        std::printf("%s: no headless GL context (%s)\n", program, reason.c_str());
        return nullptr;
    }
    // These GL calls act on the current context, so they must follow makeCurrent.
    glBindFramebuffer(GL_FRAMEBUFFER, surface->drawFramebuffer());
    glViewport(0, 0, width, height);
    return surface;
}

std::filesystem::path makeScratchFolder(const char* program) {
    std::string name = std::string("/tmp/") + program + "_XXXXXX";
    // mkdtemp replaces the X characters inside the string itself, so name then holds the real
    // path.
    if (mkdtemp(name.data()) == nullptr) {
        std::printf("%s: no temporary folder\n", program);
        return {};
    }
    return name;
}

} // namespace bench
