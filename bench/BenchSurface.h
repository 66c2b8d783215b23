#pragma once

// The start the frame benchmarks share: a headless surface to draw into and a scratch folder.

#include <filesystem>
#include <memory>

#include "host/surface/Surface.h"

namespace bench {

// A headless GL surface of that size, current, with its frame buffer bound and the viewport
// covering it, and the program's heap setting (AppController::keepFreedHeap) made; null, after printing why
// under the program's name, when there is none.
std::unique_ptr<host::Surface> openHeadlessSurface(const char* program, int width, int height);

// A new folder under /tmp named after the program; empty, after printing why, when none.
std::filesystem::path makeScratchFolder(const char* program);

} // namespace bench
