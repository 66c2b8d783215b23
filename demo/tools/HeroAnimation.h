#pragma once

#include <string>

namespace demoassets {

// Writes hero.spx: the hero's actions over the four frames of hero.png (a 128 x 128 sheet of
// 64 x 64 frames, left to right, top to bottom).
bool writeHeroAnimation(const std::string& dir);

} // namespace demoassets
