#pragma once

#include <string>

namespace demoassets {

// The level: level-tiles.png, level.tmx (ground and wall layers, the coins' spawn points, a
// map property) and level.astar, the path-finding map of the same walls.
bool writeLevel(const std::string& dir);

// sparkle.plist: a particle burst whose image travels inside the list.
bool writeSparkle(const std::string& dir);

} // namespace demoassets
