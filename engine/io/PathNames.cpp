/*
 * Checks path text for ".." components without touching the file system.
 */
#include "io/PathNames.h"

namespace gx {
namespace PathNames {

bool climbsOut(std::string_view path, const char* separators) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of(separators, start);
        if (end == std::string_view::npos)
            end = path.size();
        // Whole components are compared: "a/../b" is caught, while "a..b" passes as an ordinary
        // name.
        if (path.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

bool staysInside(std::string_view path, const char* separators) {
    return !path.empty() && path[0] != '/' && !climbsOut(path, separators);
}

} // namespace PathNames
} // namespace gx
