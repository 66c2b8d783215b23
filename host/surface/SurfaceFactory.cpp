/*
 * Picks a back end at run time and gathers the reasons why others were passed over.
 */
#include "host/surface/SurfaceFactory.h"

#include <cstdlib>

#include "host/surface/headless/HeadlessSurface.h"
#include "host/surface/window/WindowSurface.h"

namespace host {

std::unique_ptr<Surface> SurfaceFactory::create(const SurfaceConfig& config, std::string* reason) {
    std::string passedOver;
    std::string why;
    const char* display = std::getenv("DISPLAY");
    if (config.forceHeadless) {
        passedOver = "window: headless forced; ";
    } else if (!display || !*display) {
        // An empty DISPLAY counts as unset.
        passedOver = "window: DISPLAY is not set; ";
    } else {
        std::unique_ptr<Surface> window = WindowSurface::create(config, &why);
        // Leaves `reason` untouched, as nothing was passed over.
        if (window)
            return window;
        passedOver = "window: " + why + "; ";
    }
    std::unique_ptr<Surface> headless = HeadlessSurface::create(config, &why);
    if (!headless)
        passedOver += "headless: " + why;
    // With DISPLAY unset and headless working, this is "window: DISPLAY is not set; " beside a
    // non-null result, so text here does not mean failure.
    if (reason)
        *reason = passedOver;
    return headless;
}

} // namespace host
