#include "host/surface/SurfaceFactory.h"

#include <cstdlib>

#include "host/surface/headless/HeadlessSurface.h"
#include "host/surface/window/WindowSurface.h"

namespace host {

SurfaceResult SurfaceFactory::create(const SurfaceConfig& config) {
    SurfaceResult result;
    std::string reason;
    const char* display = std::getenv("DISPLAY");
    if (config.forceHeadless) {
        result.reason = "window: headless forced; ";
    } else if (!display || !*display) {
        result.reason = "window: DISPLAY is not set; ";
    } else {
        result.surface = WindowSurface::create(config, reason);
        if (result.surface)
            return result;
        result.reason = "window: " + reason + "; ";
    }
    result.surface = HeadlessSurface::create(config, reason);
    if (!result.surface)
        result.reason += "headless: " + reason;
    return result;
}

} // namespace host
