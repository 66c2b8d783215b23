/*
 * Draws text through one label whose glyphs come from a character-map image. setProperty takes the
 * map and the text together and stores its arguments, which copyTypeSpecificProperties later
 * replays on a clone. Changes to map or text pass through labelChanged, which updates the widget's
 * size and marks the fit as stale for adaptRenderers.
 */
#include "ui/TextAtlas.h"

#include <new>

#include "2d/Label.h"
#include "base/ObjectFactory.h"
#include "ui/LabelFitting.h"

namespace gx {
namespace ui {

namespace {

const ObjectFactory::TInfo textAtlasFactoryEntry("TextAtlas", &TextAtlas::createInstance);

} // namespace

TextAtlas* TextAtlas::create() {
    auto* text = new (std::nothrow) TextAtlas();
    if (text && text->init()) {
        text->autorelease();
        return text;
    }
    delete text;
    return nullptr;
}

TextAtlas* TextAtlas::create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap) {
    // Goes through the plain create, so the label exists by the time setProperty uses it.
    TextAtlas* text = create();
    if (text)
        text->setProperty(stringValue, charMapFile, itemWidth, itemHeight, startCharMap);
    return text;
}

Ref* TextAtlas::createInstance() {
    return create();
}

TextAtlas::TextAtlas() = default;

TextAtlas::~TextAtlas() = default;

std::string TextAtlas::getDescription() const {
    return "TextAtlas";
}

void TextAtlas::createRenderers() {
    _labelAtlasRenderer.reset(Label::create());
    // The label is anchored at its centre.
    _labelAtlasRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(_labelAtlasRenderer.get(), -1, -1);
}

void TextAtlas::labelChanged() {
    applyRendererSize(_labelAtlasRenderer->getContentSize());
    _labelAtlasRendererAdaptDirty = true;
}

void TextAtlas::setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                            int itemHeight, const std::string& startCharMap) {
    _stringValue = stringValue;
    _charMapFileName = charMapFile;
    _itemWidth = itemWidth;
    _itemHeight = itemHeight;
    _startCharMap = startCharMap;
    // The cast keeps bytes above 127 positive where char is signed: byte 0xE9 gives 233, not -23.
    // For "0" the map starts at 48.
    const int startCharacter = startCharMap.empty() ? 0 : static_cast<unsigned char>(startCharMap[0]);
    // The map is set before the string, and the label is measured only after both, so the size
    // matches the new glyphs and text.
    _labelAtlasRenderer->setCharMap(charMapFile, itemWidth, itemHeight, startCharacter);
    _labelAtlasRenderer->setString(stringValue);
    labelChanged();
}

void TextAtlas::setString(const std::string& value) {
    if (value == _labelAtlasRenderer->getString())
        return;
    // Kept in step with the label, because a clone is filled from this field and not from the
    // label.
    _stringValue = value;
    _labelAtlasRenderer->setString(value);
    labelChanged();
}

const std::string& TextAtlas::getString() const {
    return _labelAtlasRenderer->getString();
}

int TextAtlas::getStringLength() const {
    return _labelAtlasRenderer->getStringLength();
}

ResourceFileInfo TextAtlas::getRenderFile() const {
    ResourceFileInfo info;
    info.file = _charMapFileName;
    return info;
}

Node* TextAtlas::getVirtualRenderer() {
    return _labelAtlasRenderer.get();
}

Size TextAtlas::getVirtualRendererSize() const {
    return _labelAtlasRenderer->getContentSize();
}

void TextAtlas::handleSizeChanged() {
    Widget::handleSizeChanged();
    _labelAtlasRendererAdaptDirty = true;
}

void TextAtlas::adaptRenderers() {
    if (!_labelAtlasRendererAdaptDirty)
        return;
    // The shared helper gets the label, the adapt-to-content flag and the widget's size; the flag
    // is cleared after it returns.
    fitLabelToSize(_labelAtlasRenderer.get(), _ignoreSize, _contentSize);
    _labelAtlasRendererAdaptDirty = false;
}

Widget* TextAtlas::createCloneInstance() {
    return create();
}

void TextAtlas::copyTypeSpecificProperties(Widget* widget) {
    // A model of another type leaves the clone as created.
    if (auto* model = dynamic_cast<TextAtlas*>(widget))
        setProperty(model->_stringValue, model->_charMapFileName, model->_itemWidth, model->_itemHeight,
                    model->_startCharMap);
}

void TextAtlas::listHolds(std::vector<const Ref*>& holds) const {
    Widget::listHolds(holds);
    holds.push_back(_labelAtlasRenderer.get());
}

} // namespace ui
} // namespace gx
