/*
 * Makes a character-map label and passes it with the callback to initWithLabel, which sets up the
 * item around it. The shorter create supplies an empty callback to the longer one, which returns
 * an autoreleased item or, when initialisation fails, deletes it and returns null.
 */
#include "2d/MenuItemAtlasFont.h"

#include <new>

#include "2d/LabelAtlas.h"
#include "renderer/Texture2D.h" // the label atlas holds its texture

namespace gx {

MenuItemAtlasFont* MenuItemAtlasFont::create(const std::string& text, const std::string& charMapFile,
                                             int itemWidth, int itemHeight, int startCharMap) {
    return create(text, charMapFile, itemWidth, itemHeight, startCharMap, Callback());
}

MenuItemAtlasFont* MenuItemAtlasFont::create(const std::string& text, const std::string& charMapFile,
                                             int itemWidth, int itemHeight, int startCharMap,
                                             const Callback& callback) {
    auto* item = new (std::nothrow) MenuItemAtlasFont();
    if (item && item->initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemAtlasFont::initWithString(const std::string& text, const std::string& charMapFile, int itemWidth,
                                       int itemHeight, int startCharMap, const Callback& callback) {
    LabelAtlas* label = LabelAtlas::create(text, charMapFile, itemWidth, itemHeight, startCharMap);
    // Stops before initWithLabel can be given a null label; the false makes create delete the new
    // item.
    if (!label)
        return false;
    return initWithLabel(label, callback);
}

} // namespace gx
