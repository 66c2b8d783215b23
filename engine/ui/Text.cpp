/*
 * Most setters write straight to one label, and those that can change its measured size end in
 * labelChanged, which hands the new size to the widget and marks the fit as stale. The fitting
 * itself waits for adaptRenderers, which sets the label's area, scale and position and records the
 * scale that the normal and pressed states start from. The label is the store for text, colour,
 * alignment and effects; font name, size and kind are kept beside it, since changing the font
 * needs them. The label is used without a check, so Widget::init has to succeed before a setter
 * runs.
 */
#include "ui/Text.h"

#include <new>

#include "2d/Label.h"
#include "base/ClampedInt.h"
#include "base/ColorBytes.h"
#include "base/ObjectFactory.h"
#include "io/FileUtils.h"

namespace gx {
namespace ui {

namespace {

const ObjectFactory::TInfo textFactoryEntry("Text", &Text::createInstance);

constexpr int kTextRendererZOrder = -1;
constexpr int kTextRendererTag = -1;

} // namespace

// The caller gets an autoreleased object and must retain it or add it to a parent to keep it.
Text* Text::create() {
    auto* text = new (std::nothrow) Text();
    if (text && text->init()) {
        text->autorelease();
        return text;
    }
    delete text;
    return nullptr;
}

Text* Text::create(const std::string& textContent, const std::string& fontName, float fontSize) {
    auto* text = new (std::nothrow) Text();
    if (text && text->init(textContent, fontName, fontSize)) {
        text->autorelease();
        return text;
    }
    delete text;
    return nullptr;
}

Ref* Text::createInstance() {
    return create();
}

Text::Text() = default;

// Defined here, where Label is a complete type; the header only forward-declares it, and the
// RefPtr member has to release it.
Text::~Text() = default;

std::string Text::getDescription() const {
    return "Label";
}

bool Text::init() {
    return Widget::init();
}

bool Text::init(const std::string& textContent, const std::string& fontName, float fontSize) {
    if (!Widget::init())
        return false;
    // The name comes first because it decides the font kind, and setFontSize picks its path by
    // that kind. For a font file at size 24 the label is configured with the default 10 and then
    // with 24.
    setFontName(fontName);
    setFontSize(fontSize);
    setString(textContent);
    return true;
}

void Text::createRenderers() {
    _labelRenderer.reset(Label::create());
    addProtectedChild(_labelRenderer.get(), kTextRendererZOrder, kTextRendererTag);
}

// Only marks the fit as stale, so several changes in a row cost one fit in adaptRenderers.
void Text::labelChanged() {
    applyRendererSize(_labelRenderer->getContentSize());
    _labelRendererAdaptDirty = true;
}

void Text::setString(const std::string& text) {
    // Unchanged text skips both the new measurement and the refit.
    if (text == _labelRenderer->getString())
        return;
    _labelRenderer->setString(text);
    labelChanged();
}

const std::string& Text::getString() const {
    return _labelRenderer->getString();
}

int Text::getStringLength() const {
    return _labelRenderer->getStringLength();
}

void Text::setFontName(const std::string& name) {
    if (FileUtils::getInstance()->isFileExist(name)) {
        TTFConfig config = _labelRenderer->getTTFConfig();
        config.fontFilePath = name;
        // A size chosen while a system font was in use went to setSystemFontSize, not into this
        // config, so it is filled in from the field.
        config.fontSize = _fontSize;
        _labelRenderer->setTTFConfig(config);
        _type = Type::TTF;
    } else {
        _labelRenderer->setSystemFontName(name);
        // Reads the kind that was in use until now, so _type may only be overwritten after this
        // test.
        if (_type == Type::TTF)
            _labelRenderer->requestSystemFontRefresh();
        _type = Type::SYSTEM;
    }
    _fontName = name;
    labelChanged();
}

void Text::setFontSize(float size) {
    if (_type == Type::SYSTEM) {
        _labelRenderer->setSystemFontSize(size);
    } else {
        TTFConfig config = _labelRenderer->getTTFConfig();
        config.fontSize = size;
        _labelRenderer->setTTFConfig(config);
    }
    _fontSize = size;
    labelChanged();
}

void Text::setTextAreaSize(const Size& size) {
    _labelRenderer->setDimensions(size.width, size.height);
    // A widget that adapts to its content keeps its custom size; only a fixed-size one takes the
    // area as its own size.
    if (!_ignoreSize)
        _customSize = size;
    labelChanged();
}

const Size& Text::getTextAreaSize() const {
    return _labelRenderer->getDimensions();
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
    // The label takes both alignments in one call, so the other one is read back and passed on
    // unchanged.
    _labelRenderer->setAlignment(alignment, _labelRenderer->getVerticalAlignment());
}

TextHAlignment Text::getTextHorizontalAlignment() const {
    return _labelRenderer->getHorizontalAlignment();
}

void Text::setTextVerticalAlignment(TextVAlignment alignment) {
    _labelRenderer->setAlignment(_labelRenderer->getHorizontalAlignment(), alignment);
}

TextVAlignment Text::getTextVerticalAlignment() const {
    return _labelRenderer->getVerticalAlignment();
}

void Text::setTextColor(const Color4B& color) {
    _labelRenderer->setTextColor(color);
}

const Color4B& Text::getTextColor() const {
    return _labelRenderer->getTextColor();
}

void Text::enableShadow(const Color4B& shadowColor, const Size& offset, int blurRadius) {
    _labelRenderer->enableShadow(shadowColor, offset, blurRadius);
}

void Text::enableOutline(const Color4B& outlineColor, int outlineSize) {
    _labelRenderer->enableOutline(outlineColor, outlineSize);
    // An outline can change the label's measured size, so the widget is sized again; enableShadow
    // has no such step.
    labelChanged();
}

void Text::enableGlow(const Color4B& glowColor) {
    if (_type == Type::TTF)
        _labelRenderer->enableGlow(glowColor);
}

void Text::disableEffect() {
    _labelRenderer->disableEffect();
    labelChanged();
}

void Text::disableEffect(LabelEffectType effect) {
    _labelRenderer->disableEffect(effect);
    if (effect == LabelEffectType::OUTLINE)
        labelChanged();
}

bool Text::isShadowEnabled() const {
    return _labelRenderer->isShadowEnabled();
}

Size Text::getShadowOffset() const {
    return _labelRenderer->getShadowOffset();
}

float Text::getShadowBlurRadius() const {
    return _labelRenderer->getShadowBlurRadius();
}

Color4B Text::getShadowColor() const {
    return truncatedBytes(_labelRenderer->getShadowColor());
}

int Text::getOutlineSize() const {
    return static_cast<int>(_labelRenderer->getOutlineSize());
}

LabelEffectType Text::getLabelEffectType() const {
    return _labelRenderer->getLabelEffectType();
}

Color4B Text::getEffectColor() const {
    return truncatedBytes(_labelRenderer->getEffectColor());
}

// Lifts the area for a moment to measure the text unconstrained. A fixed widget of 100 x 30 whose
// text needs 240 x 24 returns 240 x 24, and the label's area is then set to the widget's 100 x 30.
Size Text::getAutoRenderSize() {
    Size size = _labelRenderer->getContentSize();
    if (!_ignoreSize) {
        _labelRenderer->setDimensions(0, 0);
        size = _labelRenderer->getContentSize();
        _labelRenderer->setDimensions(_contentSize.width, _contentSize.height);
    }
    return size;
}

Sprite* Text::getLetter(int index) {
    return _labelRenderer->getLetter(index);
}

Node* Text::getVirtualRenderer() {
    return _labelRenderer.get();
}

Size Text::getVirtualRendererSize() const {
    return _labelRenderer->getContentSize();
}

void Text::handleSizeChanged() {
    Widget::handleSizeChanged();
    _labelRendererAdaptDirty = true;
}

void Text::showNormalState() {
    if (!_touchScaleChangeEnabled)
        return;
    _labelRenderer->setScaleX(_normalScaleValueX);
    _labelRenderer->setScaleY(_normalScaleValueY);
}

// The offset is added to the fitted scale, not multiplied: with the default 0.5 a label fitted at
// 1.0 grows to 1.5, and one fitted at 0.8 grows to 1.3.
void Text::showPressedState() {
    if (!_touchScaleChangeEnabled)
        return;
    _labelRenderer->setScaleX(_normalScaleValueX + _onSelectedScaleOffset);
    _labelRenderer->setScaleY(_normalScaleValueY + _onSelectedScaleOffset);
}

void Text::adaptRenderers() {
    if (!_labelRendererAdaptDirty)
        return;
    _labelRendererAdaptDirty = false;
    if (_ignoreSize) {
        _labelRenderer->setDimensions(0, 0);
        _labelRenderer->setScale(1.0f);
        _normalScaleValueX = _normalScaleValueY = 1.0f;
    } else {
        // The area has to be set before measuring, because the scale is worked out from the size
        // the label takes within it. A 200 x 50 widget whose label then measures 160 x 40 gets a
        // scale of 1.25 on both axes.
        _labelRenderer->setDimensions(_contentSize.width, _contentSize.height);
        const Size textureSize = _labelRenderer->getContentSize();
        // An empty label would mean dividing by zero. The stored normal scales and the label's
        // position stay as they were.
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
            _labelRenderer->setScale(1.0f);
            return;
        }
        _normalScaleValueX = _contentSize.width / textureSize.width;
        _normalScaleValueY = _contentSize.height / textureSize.height;
        _labelRenderer->setScaleX(_normalScaleValueX);
        _labelRenderer->setScaleY(_normalScaleValueY);
    }
    _labelRenderer->setPosition(_contentSize.width / 2, _contentSize.height / 2);
}

Widget* Text::createCloneInstance() {
    return create();
}

void Text::copyTypeSpecificProperties(Widget* widget) {
    auto* model = dynamic_cast<Text*>(widget);
    if (!model)
        return;
    setFontName(model->_fontName);
    setFontSize(model->_fontSize);
    setTextColor(model->getTextColor());
    setString(model->getString());
    setTouchScaleChangeEnabled(model->_touchScaleChangeEnabled);
    setTextHorizontalAlignment(model->getTextHorizontalAlignment());
    setTextVerticalAlignment(model->getTextVerticalAlignment());
    setTextAreaSize(model->getTextAreaSize());
    // The qualified call bypasses overrides in derived classes and puts the model's size over what
    // the setters above worked out.
    Node::setContentSize(model->getContentSize());
    // Effects follow the font because enableGlow tests the kind that setFontName chose.
    switch (model->getLabelEffectType()) {
    case LabelEffectType::OUTLINE:
        enableOutline(model->getEffectColor(), model->getOutlineSize());
        break;
    case LabelEffectType::GLOW:
        enableGlow(model->getEffectColor());
        break;
    default:
        break;
    }
    // Tested apart from the switch, since a shadow has its own flag and can accompany an outline
    // or glow.
    if (model->isShadowEnabled())
        enableShadow(model->getShadowColor(), model->getShadowOffset(),
                     clampedInt(model->getShadowBlurRadius()));
}

void Text::listHolds(std::vector<const Ref*>& holds) const {
    Widget::listHolds(holds);
    holds.push_back(_labelRenderer.get());
}

} // namespace ui
} // namespace gx
