#pragma once

#include <memory>
#include <string>

#include "host/surface/Surface.h"

namespace host {

// Tries the back ends in order: a window when DISPLAY is set and headless is
// not forced, then the headless EGL surface.
class SurfaceFactory {
public:
    // The first back end that started, or null. `reason` gets why back ends were passed
    // over or failed, also when a later one started.
    static std::unique_ptr<Surface> create(const SurfaceConfig& config, std::string* reason = nullptr);
};

} // namespace host
