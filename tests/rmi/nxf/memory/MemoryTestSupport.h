#pragma once

#include "nxf/base/CObjectManager.h"
#include "nxf/memory/CCountHandler.h"

#include <string>

// The live count of a registered counter, or -1 when no counter has that name.
inline int counterValue(const std::string& name) {
    for (nxf::CCountHandler* counter : nxf::CObjectManager::counters())
        if (counter->name() == name)
            return counter->count();
    return -1;
}
