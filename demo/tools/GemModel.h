#pragma once

#include <string>

namespace demoassets {

// gem.c3b, a low-poly gem (an octagonal table, crown and pointed pavilion, flat-shaded:
// positions, normals and texture coordinates) in the binary model format, and gem.png, the
// facet colours it is textured with.
bool writeGem(const std::string& dir);

} // namespace demoassets
