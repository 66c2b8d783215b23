#pragma once

#include <cstddef>
#include <limits>

namespace host {

// A range of text in UTF-16 code units, as the phone's text controls count it.
struct TextRange {
    static constexpr std::size_t kNotFound = std::numeric_limits<std::size_t>::max();

    std::size_t location = 0;
    std::size_t length = 0;

    std::size_t end() const { return location + length; }
    bool operator==(const TextRange& o) const { return location == o.location && length == o.length; }
    bool operator!=(const TextRange& o) const { return !(*this == o); }
};

} // namespace host
