#pragma once

#include <memory>
#include <string>

#include "host/surface/Surface.h"

namespace host {

struct SurfaceResult {
    std::unique_ptr<Surface> surface; // null when no back end started
    std::string reason;               // why back ends were passed over or failed
};

// Tries the back ends in order: a window when DISPLAY is set and headless is
// not forced, then the headless EGL surface.
class SurfaceFactory {
public:
    static SurfaceResult create(const SurfaceConfig& config);
};

} // namespace host
