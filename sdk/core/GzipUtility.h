#pragma once

#include <optional>
#include <string>

namespace sdk {

// zlib for the account server's bodies. Absent (nullopt) answers a failure.
class GzipUtility {
public:
    // A gzip member, compressed in one pass into a buffer of floor(n x 1.01 + 21) bytes that
    // never grows; an input whose output does not fit fails.
    static std::optional<std::string> gzipData(const std::optional<std::string>& data);
    // Inflates a gzip or zlib stream; an absent or empty input comes back unchanged. The
    // output is capped at kMaxInflated bytes, so a small bomb cannot exhaust memory.
    static std::optional<std::string> uncompressZippedData(const std::optional<std::string>& data);

    static constexpr size_t kMaxInflated = 16u << 20;
};

} // namespace sdk
