/*
 * Builds menu items from system font labels, using a name and size shared by the whole program as
 * the starting font. initWithString copies those defaults into the item before making the label,
 * and the Obj setters then change one item's copy and its label.
 */
#include "2d/MenuItemFont.h"

#include <new>

#include "2d/Label.h"

namespace gx {

namespace {

int defaultFontSize = 32;

std::string& defaultFontName() {
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static std::string name = "Marker Felt";
    return name;
}

} // namespace

MenuItemFont* MenuItemFont::create(const std::string& text) {
    return create(text, Callback());
}

MenuItemFont* MenuItemFont::create(const std::string& text, const Callback& callback) {
    auto* item = new (std::nothrow) MenuItemFont();
    if (item && item->initWithString(text, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemFont::initWithString(const std::string& text, const Callback& callback) {
    _fontName = defaultFontName();
    _fontSize = defaultFontSize;
    Label* label = Label::createWithSystemFont(text, _fontName, float(_fontSize), Size(),
                                               TextHAlignment::LEFT, TextVAlignment::TOP);
    return initWithLabel(label, callback);
}

void MenuItemFont::setFontSize(int size) {
    defaultFontSize = size;
}

int MenuItemFont::getFontSize() {
    return defaultFontSize;
}

void MenuItemFont::setFontName(const std::string& name) {
    defaultFontName() = name;
}

const std::string& MenuItemFont::getFontName() {
    return defaultFontName();
}

void MenuItemFont::setFontSizeObj(int size) {
    _fontSize = size;
    // With another kind of label only the stored size changes.
    if (auto* label = dynamic_cast<Label*>(_label)) {
        label->setSystemFontSize(float(size));
        // Menu tests touches against the content size, so it must follow the re-rendered text.
        setContentSize(label->getContentSize());
    }
}

void MenuItemFont::setFontNameObj(const std::string& name) {
    _fontName = name;
    if (auto* label = dynamic_cast<Label*>(_label)) {
        label->setSystemFontName(name);
        setContentSize(label->getContentSize());
    }
}

} // namespace gx
