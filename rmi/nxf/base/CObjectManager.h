#pragma once

#include "nxf/base/CLightLock.h"

#include <vector>

namespace nxf {

class CCountHandler;

// Process-wide framework objects: the creation lock of every RMI singleton and the
// registry of live-object counters. Both outlive every static that uses them.
class CObjectManager {
public:
    // The creation lock: singletons built on first use are made under it.
    static CLightLock& instance();

    static void addCounter(CCountHandler* counter);
    // Removes every entry equal to the counter.
    static void removeCounter(CCountHandler* counter);
    static void clearCounters();
    static std::vector<CCountHandler*> counters();
};

} // namespace nxf
