/*
 * Shows text in a bitmap font through one label that can be replaced while the widget lives. Font
 * file and string are also stored in the widget, so they outlast the label and can be copied to a
 * clone. Both setters end in labelChanged, which updates the widget's size and leaves the fit to
 * adaptRenderers.
 */
#include "ui/TextBMFont.h"

#include <new>

#include "2d/Label.h"
#include "base/ObjectFactory.h"
#include "ui/LabelFitting.h"

namespace gx {
namespace ui {

namespace {

const ObjectFactory::TInfo textBMFontFactoryEntry("TextBMFont", &TextBMFont::createInstance);

} // namespace

TextBMFont* TextBMFont::create() {
    auto* text = new (std::nothrow) TextBMFont();
    if (text && text->init()) {
        text->autorelease();
        return text;
    }
    delete text;
    return nullptr;
}

TextBMFont* TextBMFont::create(const std::string& text, const std::string& fntFile) {
    TextBMFont* widget = create();
    if (widget) {
        // The font goes in before the text, so the final size is measured with this font's glyphs.
        widget->setFntFile(fntFile);
        widget->setString(text);
    }
    return widget;
}

Ref* TextBMFont::createInstance() {
    return create();
}

TextBMFont::TextBMFont() = default;

TextBMFont::~TextBMFont() = default;

std::string TextBMFont::getDescription() const {
    return "TextBMFont";
}

void TextBMFont::createRenderers() {
    _labelBMFontRenderer.reset(Label::create());
    addProtectedChild(_labelBMFontRenderer.get(), -1, -1);
}

void TextBMFont::labelChanged() {
    applyRendererSize(_labelBMFontRenderer->getContentSize());
    _labelBMFontRendererAdaptDirty = true;
}

void TextBMFont::setFntFile(const std::string& fileName) {
    // A clone of a model without a font also ends here and keeps its fresh label.
    if (fileName.empty())
        return;
    _fntFileName = fileName;
    _labelBMFontRenderer->setBMFontFilePath(fileName, Vec2(), 0.0f);
    labelChanged();
}

void TextBMFont::setString(const std::string& value) {
    // Compares with the label, not with _stringValue: after resetRender the new label is empty, so
    // setting "12" again still reaches it although the stored string is already "12".
    if (value == _labelBMFontRenderer->getString())
        return;
    _stringValue = value;
    _labelBMFontRenderer->setString(value);
    labelChanged();
}

int TextBMFont::getStringLength() const {
    return _labelBMFontRenderer->getStringLength();
}

void TextBMFont::resetRender() {
    // The old label has to be removed first, because createRenderers overwrites the pointer that
    // identifies it.
    removeProtectedChild(_labelBMFontRenderer.get(), true);
    createRenderers();
}

ResourceFileInfo TextBMFont::getRenderFile() const {
    ResourceFileInfo info;
    info.file = _fntFileName;
    return info;
}

Node* TextBMFont::getVirtualRenderer() {
    return _labelBMFontRenderer.get();
}

Size TextBMFont::getVirtualRendererSize() const {
    return _labelBMFontRenderer->getContentSize();
}

void TextBMFont::handleSizeChanged() {
    Widget::handleSizeChanged();
    _labelBMFontRendererAdaptDirty = true;
}

void TextBMFont::adaptRenderers() {
    if (!_labelBMFontRendererAdaptDirty)
        return;
    // Same pattern as a size change: the work happens here once, however often the flag was set
    // before.
    fitLabelToSize(_labelBMFontRenderer.get(), _ignoreSize, _contentSize);
    _labelBMFontRendererAdaptDirty = false;
}

Widget* TextBMFont::createCloneInstance() {
    return create();
}

void TextBMFont::copyTypeSpecificProperties(Widget* widget) {
    if (auto* model = dynamic_cast<TextBMFont*>(widget)) {
        setFntFile(model->_fntFileName);
        setString(model->_stringValue);
    }
}

void TextBMFont::listHolds(std::vector<const Ref*>& holds) const {
    Widget::listHolds(holds);
    holds.push_back(_labelBMFontRenderer.get());
}

} // namespace ui
} // namespace gx
