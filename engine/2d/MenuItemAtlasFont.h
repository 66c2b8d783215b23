#pragma once

#include <string>

#include "2d/MenuItemLabel.h"

namespace gx {

// A label item drawn from a character-map image.
class MenuItemAtlasFont : public MenuItemLabel {
public:
    // Autoreleased; null when no label atlas can be made.
    static MenuItemAtlasFont* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                                     int itemHeight, int startCharMap);
    static MenuItemAtlasFont* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                                     int itemHeight, int startCharMap, const Callback& callback);

    bool initWithString(const std::string& text, const std::string& charMapFile, int itemWidth,
                        int itemHeight, int startCharMap, const Callback& callback);
};

} // namespace gx
