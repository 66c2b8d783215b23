#pragma once

#include <string>

namespace gx {

// Where a widget's image came from: its source (0 an image file, 1 a sprite-frame name),
// the file and the sprite sheet (empty unless known).
struct ResourceFileInfo {
    int type = 0;
    std::string file;
    std::string plist;
};

} // namespace gx
