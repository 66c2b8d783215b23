#pragma once

#include <string>

#include "2d/MenuItemLabel.h"

namespace gx {

// A label item drawn in a system font. Items take the class-wide name and size current
// when they are made; changing those later leaves existing items alone.
class MenuItemFont : public MenuItemLabel {
public:
    // Autoreleased.
    static MenuItemFont* create(const std::string& text = std::string());
    static MenuItemFont* create(const std::string& text, const Callback& callback);

    bool initWithString(const std::string& text, const Callback& callback);

    static void setFontSize(int size);
    static int getFontSize();
    static void setFontName(const std::string& name);
    static const std::string& getFontName();

    // This item's own font; the item takes the newly rendered text's size.
    void setFontSizeObj(int size);
    int getFontSizeObj() const { return _fontSize; }
    void setFontNameObj(const std::string& name);
    const std::string& getFontNameObj() const { return _fontName; }

protected:
    int _fontSize = 32;
    std::string _fontName;
};

} // namespace gx
