#pragma once

#include <cstdint>

namespace host {

// Counts changes to anything the view kit draws, so that the kit redraws only after one.
// Main thread only.
class ChangeCounter {
public:
    static void note() { ++_count; }
    static std::uint64_t count() { return _count; }

private:
    static inline std::uint64_t _count = 1;
};

} // namespace host
