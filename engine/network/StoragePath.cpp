#include "network/StoragePath.h"

namespace gx {
namespace network {

bool StoragePath::climbsOut(const std::string& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        if (end - start == 2 && path.compare(start, 2, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::string StoragePath::refusal(const std::string& path) {
    return "Storage path climbs out of its folder:" + path;
}

} // namespace network
} // namespace gx
