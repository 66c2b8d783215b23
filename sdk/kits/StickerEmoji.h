#pragma once

#include <cstddef>

namespace sdk {

// The sticker keyboard's emoji: every fully-qualified sequence of the system's Unicode
// emoji test file, in its order, as UTF-8. The table is written at build time.
class StickerEmoji {
public:
    static std::size_t count();
    // Empty past the end.
    static const char* at(std::size_t index);
};

} // namespace sdk
