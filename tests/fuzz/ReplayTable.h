#pragma once

#include <cstddef>
#include <cstdint>

// One fuzz target linked into the replay program: its name and its renamed entry points.
struct ReplayTarget {
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
    int (*initialize)(int* argc, char*** argv); // null when the target has none
};

// Ends with a row whose name is null.
extern const ReplayTarget kReplayTargets[];
