/*
 * Makes a tab's button out of a check button with a text title. The create calls share
 * finishCreate, which has the title, anchor and hidden cross set once init has succeeded. A
 * release on an unselected header selects it, and notifySelectionChanged passes its index to the
 * callback the tab control set, then sends a widget event. The title uses a TTF, bitmap or system
 * font; _fontType records which, and the font calls act by it.
 */
#include "ui/TabHeader.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "base/RefPtr.h"
#include "io/FileUtils.h"
#include "ui/TabControl.h"

#include <algorithm>
#include <cctype>
#include <new>

namespace gx {
namespace ui {

namespace {

constexpr int kHeaderImageZOrder = -2;
constexpr int kHeaderTitleZOrder = -1;
constexpr int kHeaderRendererTag = -1;

// The ending is looked for in either case and anywhere in the name, so Title.FNT counts. The
// lambda takes an unsigned char because tolower is undefined for negative characters.
bool namesBitmapFont(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name.find(".fnt") != std::string::npos;
}

} // namespace

// Takes over the bare pointer: a header that failed to initialise is deleted here, any other is
// left to the autorelease pool. prepare uses the renderers, so it must come after init.
TabHeader* TabHeader::finishCreate(TabHeader* header, bool initialised, const std::string& titleStr) {
    if (!initialised) {
        delete header;
        return nullptr;
    }
    header->prepare(titleStr);
    header->autorelease();
    return header;
}

TabHeader* TabHeader::create() {
    auto* header = new (std::nothrow) TabHeader();
    return header ? finishCreate(header, header->init(), "") : nullptr;
}

TabHeader* TabHeader::create(const std::string& titleStr, const std::string& backGround,
                             const std::string& cross, TextureSource textureSource) {
    return create(titleStr, backGround, "", cross, "", "", textureSource);
}

TabHeader* TabHeader::create(const std::string& titleStr, const std::string& backGround,
                             const std::string& backGroundSelected, const std::string& cross,
                             const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                             TextureSource textureSource) {
    auto* header = new (std::nothrow) TabHeader();
    if (!header)
        return nullptr;
    const bool initialised = header->init(backGround, backGroundSelected, cross, backGroundDisabled,
                                          frontCrossDisabled, textureSource);
    return finishCreate(header, initialised, titleStr);
}

TabHeader::TabHeader() = default;

TabHeader::~TabHeader() {
    _tabSelectedCallback = nullptr;
    _tabControl = nullptr;
}

std::string TabHeader::getDescription() const {
    return "TabHeader";
}

void TabHeader::prepare(const std::string& titleStr) {
    _images[FRONT_CROSS].renderer->setVisible(false);
    setTitleText(titleStr);
    setAnchorPoint(Vec2(0.5f, 0.0f));
}

// The base call comes first because the images it makes are then moved below the title.
void TabHeader::createRenderers() {
    AbstractCheckButton::createRenderers();
    for (Image& image : _images)
        image.renderer->setLocalZOrder(kHeaderImageZOrder);
    _titleRenderer.reset(Label::create());
    addProtectedChild(_titleRenderer.get(), kHeaderTitleZOrder, kHeaderRendererTag);
}

void TabHeader::setTitleText(const std::string& text) {
    if (text == getTitleText())
        return;
    _titleRenderer->setString(text);
    refreshContentSize();
}

std::string TabHeader::getTitleText() const {
    return _titleRenderer ? _titleRenderer->getString() : std::string();
}

void TabHeader::setTitleColor(const Color4B& color) {
    _titleRenderer->setTextColor(color);
}

const Color4B& TabHeader::getTitleColor() const {
    return _titleRenderer->getTextColor();
}

// The size is stored even for a bitmap font, where it has no effect yet: set 30 now, and the next
// TTF or system font named gets 30.
void TabHeader::setTitleFontSize(float size) {
    _fontSize = size;
    switch (_fontType) {
    case FontType::TTF: {
        TTFConfig config = _titleRenderer->getTTFConfig();
        config.fontSize = size;
        _titleRenderer->setTTFConfig(config);
        break;
    }
    case FontType::SYSTEM:
        _titleRenderer->setSystemFontSize(size);
        break;
    case FontType::BMFONT:
        // A bitmap font is drawn at the size it was made.
        return;
    }
    refreshContentSize();
}

// A name that is no existing file is taken as a system font, so a mistyped path ends there too.
void TabHeader::setTitleFontName(const std::string& fontName) {
    if (FileUtils::getInstance()->isFileExist(fontName)) {
        if (namesBitmapFont(fontName)) {
            _titleRenderer->setBMFontFilePath(fontName, Vec2(), 0.0f);
            _fontType = FontType::BMFONT;
        } else {
            TTFConfig config = _titleRenderer->getTTFConfig();
            config.fontFilePath = fontName;
            config.fontSize = _fontSize;
            _titleRenderer->setTTFConfig(config);
            _fontType = FontType::TTF;
        }
    } else {
        _titleRenderer->setSystemFontName(fontName);
        if (_fontType == FontType::TTF)
            _titleRenderer->requestSystemFontRefresh();
        _titleRenderer->setSystemFontSize(_fontSize);
        // Set only now, because the test above needs the kind of font used before.
        _fontType = FontType::SYSTEM;
    }
    refreshContentSize();
}

std::string TabHeader::getTitleFontName() const {
    switch (_fontType) {
    case FontType::SYSTEM:
        return _titleRenderer->getSystemFontName();
    case FontType::TTF:
        return _titleRenderer->getTTFConfig().fontFilePath;
    case FontType::BMFONT:
        return _titleRenderer->getBMFontFilePath();
    }
    return std::string();
}

int TabHeader::getIndexInTabControl() const {
    return _tabControl ? _tabControl->indexOfTabHeader(this) : -1;
}

// Goes past Widget to the node's own size setter, so handleSizeChanged is called by hand to centre
// the title again.
void TabHeader::refreshContentSize() {
    ProtectedNode::setContentSize(_customSize);
    handleSizeChanged();
}

// The size can change before createRenderers has made the label, hence the check.
void TabHeader::handleSizeChanged() {
    AbstractCheckButton::handleSizeChanged();
    if (_titleRenderer)
        _titleRenderer->setPosition(_contentSize.width * 0.5f, _contentSize.height * 0.5f);
}

void TabHeader::fitRenderers() {
    for (int index = 0; index < 5; ++index) {
        fitImage(index);
        _images[index].adaptDirty = false;
    }
}

// A header already selected stays so and reports nothing, so a second tap does not unselect it.
void TabHeader::dispatchReleaseUp() {
    Widget::dispatchReleaseUp();
    if (_selected)
        return;
    setSelected(true);
    notifySelectionChanged(true);
}

void TabHeader::notifySelectionChanged(bool selected) {
    if (!_tabControl)
        return;
    // A handler may remove this tab and with it the last reference to the header.
    RefPtr<TabHeader> hold(this);
    const EventType type = selected ? EventType::SELECTED : EventType::UNSELECTED;
    const int index = getIndexInTabControl();
    // Copied because removing the tab in the handler clears the member while the function still
    // runs.
    if (TabSelectCallback callback = _tabSelectedCallback) {
        if (index != -1)
            callback(index, type);
    }
    dispatchWidgetEvent(static_cast<int>(type));
}

// _tabControl is not copied, so notifySelectionChanged does nothing in a clone until insertTab
// sets it and replaces the copied callback.
void TabHeader::copyTypeSpecificProperties(Widget* widget) {
    auto* model = dynamic_cast<TabHeader*>(widget);
    if (!model)
        return;
    AbstractCheckButton::copyTypeSpecificProperties(model);
    _fontType = model->_fontType;
    _fontSize = model->_fontSize;
    _tabSelectedCallback = model->_tabSelectedCallback;
}

void TabHeader::listHolds(std::vector<const Ref*>& holds) const {
    AbstractCheckButton::listHolds(holds);
    holds.push_back(_titleRenderer.get());
}

} // namespace ui
} // namespace gx
