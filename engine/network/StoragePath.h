#pragma once

#include <string>

namespace gx {
namespace network {

// Checks on the destination paths that download tasks are given.
class StoragePath {
public:
    // True when a component of the path is "..", so it could write outside the folder it
    // names.
    static bool climbsOut(const std::string& path);
    // The text of the refusal.
    static std::string refusal(const std::string& path);
};

} // namespace network
} // namespace gx
