/*
 * Hands the climbing check to PathNames with slash and backslash, and words the refusal for the
 * caller.
 */
#include "network/StoragePath.h"

#include "io/PathNames.h"

namespace gx {
namespace network {

bool StoragePath::climbsOut(const std::string& path) {
    return PathNames::climbsOut(path, "/\\");
}

std::string StoragePath::refusal(const std::string& path) {
    return "Storage path climbs out of its folder:" + path;
}

} // namespace network
} // namespace gx
