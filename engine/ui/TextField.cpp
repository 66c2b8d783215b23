/*
 * Wraps an editable text renderer as a widget and turns its input state into events. The renderer
 * raises pending flags for keyboard attach and detach, insertion and deletion; update, scheduled
 * on entering the scene, polls them, refreshes the size where text changed and calls the listeners
 * through reportEvent. Touches decide the keyboard: a hit attaches it, a miss detaches it. Text
 * set from code passes through setString, which applies the length limit and handles password
 * mode. Setters that can change the renderer's size end in rendererChanged, and adaptRenderers
 * later sets area and position.
 */
#include "ui/TextField.h"

#include <new>

#include "2d/Node.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "io/FileUtils.h"
#include "ui/TextFieldInsertRules.h"
#include "ui/UIGXTextField.h"

namespace gx {
namespace ui {

namespace {

const ObjectFactory::TInfo textFieldFactoryEntry("TextField", &TextField::createInstance);

const char* const kTextFieldPlaceholder = "input words here";
const char* const kTextFieldFontName = "Thonburi";
constexpr float kTextFieldRendererFontSize = 20.0f;

} // namespace

TextField* TextField::create() {
    auto* field = new (std::nothrow) TextField();
    if (field && field->init()) {
        field->autorelease();
        return field;
    }
    delete field;
    return nullptr;
}

TextField* TextField::create(const std::string& placeholder, const std::string& fontName, int fontSize) {
    TextField* field = create();
    if (!field)
        return nullptr;
    // Name and size come before the placeholder, so the last measurement is of the placeholder in
    // its final font.
    field->setFontName(fontName);
    field->setFontSize(fontSize);
    field->setPlaceHolder(placeholder);
    return field;
}

Ref* TextField::createInstance() {
    return create();
}

TextField::TextField() = default;

TextField::~TextField() = default;

std::string TextField::getDescription() const {
    return "TextField";
}

bool TextField::init() {
    if (!Widget::init())
        return false;
    // Every operation of the field goes to its renderer.
    if (!_textFieldRenderer) {
        log("TextField: its text renderer could not be made");
        return false;
    }
    // Touches have to be enabled for handleTouchBegan to open the keyboard.
    setTouchEnabled(true);
    return true;
}

void TextField::createRenderers() {
    _textFieldRenderer.reset(
        UIGXTextField::create(kTextFieldPlaceholder, kTextFieldFontName, kTextFieldRendererFontSize));
    // Without a renderer no child is added; init then finds the null pointer and fails, and create
    // deletes the field.
    if (_textFieldRenderer)
        addProtectedChild(_textFieldRenderer.get(), -1, -1);
}

void TextField::onEnter() {
    Widget::onEnter();
    // Events are reported only from update, so without this the pending flags would be raised and
    // no listener told.
    scheduleUpdate();
}

// Marks the fit as stale and passes on the renderer's current size; needs an existing renderer.
void TextField::rendererChanged() {
    _textFieldRendererAdaptDirty = true;
    applyRendererSize(_textFieldRenderer->getContentSize());
}

void TextField::setString(const std::string& text) {
    // The result is a separate string, which matters because setMaxLength and setPasswordStyleText
    // pass in the reference from getString, and the renderer's text is cleared below while the
    // value is still needed.
    const std::string value = TextFieldInsertRules::cut(text, _textFieldRenderer->isMaxLengthEnabled(),
                                                        _textFieldRenderer->getMaxLength());
    if (_textFieldRenderer->isSecureTextEntry()) {
        // Offered as if typed, so the insert is reported at the next update.
        _textFieldRenderer->setPasswordText(value);
        // insertText adds to the text already present, so the old text is cleared first.
        _textFieldRenderer->setString("");
        _textFieldRenderer->insertText(value.data(), value.size());
    } else {
        _textFieldRenderer->setString(value);
    }
    rendererChanged();
}

const std::string& TextField::getString() const {
    return _textFieldRenderer->getString();
}

// The text's characters: the label shows the placeholder while the text is empty, a mask in
// password mode and the cursor's character while editing.
int TextField::getStringLength() const {
    return _textFieldRenderer->getCharCount();
}

void TextField::setPlaceHolder(const std::string& value) {
    _textFieldRenderer->setPlaceHolder(value);
    // The placeholder is what the label shows while the text is empty, so changing it can change
    // the size.
    rendererChanged();
}

const std::string& TextField::getPlaceHolder() const {
    return _textFieldRenderer->getPlaceHolder();
}

void TextField::setPlaceHolderColor(const Color3B& color) {
    _textFieldRenderer->setColorSpaceHolder(color);
}

void TextField::setPlaceHolderColor(const Color4B& color) {
    _textFieldRenderer->setColorSpaceHolder(color);
}

const Color4B& TextField::getPlaceHolderColor() const {
    return _textFieldRenderer->getColorSpaceHolder();
}

void TextField::setTextColor(const Color4B& color) {
    _textFieldRenderer->setTextColor(color);
}

const Color4B& TextField::getTextColor() const {
    return _textFieldRenderer->getTextColor();
}

void TextField::setFontName(const std::string& name) {
    if (FileUtils::getInstance()->isFileExist(name)) {
        TTFConfig config = _textFieldRenderer->getTTFConfig();
        config.fontFilePath = name;
        // The size may have been set while a system font was in use, when it did not go into the
        // config, so it is filled in here.
        config.fontSize = static_cast<float>(_fontSize);
        _textFieldRenderer->setTTFConfig(config);
        _fontKind = TextFieldFontKind::TTF;
    } else {
        _textFieldRenderer->setSystemFontName(name);
        // Depends on the kind in use before this call, so _fontKind is overwritten only
        // afterwards.
        if (_fontKind == TextFieldFontKind::TTF)
            _textFieldRenderer->requestSystemFontRefresh();
        _fontKind = TextFieldFontKind::SYSTEM;
    }
    _fontName = name;
    rendererChanged();
}

// The size takes one of two paths by the current font kind and is stored for a later change of
// font.
void TextField::setFontSize(int size) {
    if (_fontKind == TextFieldFontKind::TTF) {
        TTFConfig config = _textFieldRenderer->getTTFConfig();
        config.fontSize = static_cast<float>(size);
        _textFieldRenderer->setTTFConfig(config);
    } else {
        _textFieldRenderer->setSystemFontSize(static_cast<float>(size));
    }
    _fontSize = size;
    rendererChanged();
}

void TextField::setTextAreaSize(const Size& size) {
    // The area is the widget's own size; a field that does not adapt to its content passes it to
    // the renderer in adaptRenderers.
    setContentSize(size);
}

void TextField::setTextHorizontalAlignment(TextHAlignment alignment) {
    _textFieldRenderer->setAlignment(alignment, _textFieldRenderer->getVerticalAlignment());
}

TextHAlignment TextField::getTextHorizontalAlignment() const {
    return _textFieldRenderer->getHorizontalAlignment();
}

void TextField::setTextVerticalAlignment(TextVAlignment alignment) {
    _textFieldRenderer->setAlignment(_textFieldRenderer->getHorizontalAlignment(), alignment);
}

TextVAlignment TextField::getTextVerticalAlignment() const {
    return _textFieldRenderer->getVerticalAlignment();
}

// For a fixed-size field the area is lifted, the text measured and the area set to the widget's
// size again, so the renderer is laid out twice per call.
Size TextField::getAutoRenderSize() {
    Size size = _textFieldRenderer->getContentSize();
    if (!_ignoreSize) {
        _textFieldRenderer->setDimensions(0, 0);
        size = _textFieldRenderer->getContentSize();
        _textFieldRenderer->setDimensions(_contentSize.width, _contentSize.height);
    }
    return size;
}

void TextField::setMaxLengthEnabled(bool enabled) {
    _textFieldRenderer->setMaxLengthEnabled(enabled);
}

bool TextField::isMaxLengthEnabled() const {
    return _textFieldRenderer->isMaxLengthEnabled();
}

void TextField::setMaxLength(int length) {
    _textFieldRenderer->setMaxLength(length);
    // Sets the present text again so that it is cut to the new limit if the limit is enabled. In
    // password mode this counts as an insertion and is reported as one.
    setString(getString());
}

int TextField::getMaxLength() const {
    return _textFieldRenderer->getMaxLength();
}

void TextField::setPasswordEnabled(bool enabled) {
    _textFieldRenderer->setSecureTextEntry(enabled);
}

bool TextField::isPasswordEnabled() const {
    return _textFieldRenderer->isSecureTextEntry();
}

void TextField::setPasswordStyleText(const char* styleText) {
    // A null style is taken as an empty one. The text is then set again so that it is shown in the
    // new style.
    _textFieldRenderer->setPasswordTextStyle(styleText ? styleText : "");
    setString(getString());
}

const char* TextField::getPasswordStyleText() const {
    return _textFieldRenderer->getPasswordTextStyle().c_str();
}

void TextField::attachWithIME() {
    _textFieldRenderer->attachWithIME();
}

void TextField::didNotSelectSelf() {
    _textFieldRenderer->detachWithIME();
}

// This setter and the three pending setters below write the flags that update polls: true makes
// the next update report the event, false withdraws one not yet reported.
void TextField::setAttachWithIME(bool pending) {
    _textFieldRenderer->setAttachWithIME(pending);
}

bool TextField::getAttachWithIME() const {
    return _textFieldRenderer->getAttachWithIME();
}

void TextField::setDetachWithIME(bool pending) {
    _textFieldRenderer->setDetachWithIME(pending);
}

bool TextField::getDetachWithIME() const {
    return _textFieldRenderer->getDetachWithIME();
}

void TextField::setInsertText(bool pending) {
    _textFieldRenderer->setInsertText(pending);
}

bool TextField::getInsertText() const {
    return _textFieldRenderer->getInsertText();
}

void TextField::setDeleteBackward(bool pending) {
    _textFieldRenderer->setDeleteBackward(pending);
}

bool TextField::getDeleteBackward() const {
    return _textFieldRenderer->getDeleteBackward();
}

// Has an effect only while _useTouchArea is set; hitTest otherwise uses the widget's own bounds.
void TextField::setTouchSize(const Size& size) {
    _touchWidth = size.width;
    _touchHeight = size.height;
}

void TextField::setCursorEnabled(bool enabled) {
    _textFieldRenderer->setCursorEnabled(enabled);
}

void TextField::setCursorChar(char cursor) {
    _textFieldRenderer->setCursorChar(cursor);
}

void TextField::setCursorPosition(std::size_t position) {
    _textFieldRenderer->setCursorPosition(position);
}

void TextField::setCursorFromPoint(const Vec2& point, const Camera* camera) {
    _textFieldRenderer->setCursorFromPoint(point, camera);
}

void TextField::update(float /*delta*/) {
    // Held: a listener may remove the field at any of the events.
    RefPtr<TextField> hold(this);
    // Detach is handled before attach, so a field that lost and regained the keyboard between two
    // updates reports attached last.
    if (_textFieldRenderer->getDetachWithIME()) {
        reportEvent(EventType::IME_DETACHED);
        _textFieldRenderer->setDetachWithIME(false);
    }
    if (_textFieldRenderer->getAttachWithIME()) {
        reportEvent(EventType::IME_ATTACHED);
        _textFieldRenderer->setAttachWithIME(false);
    }
    if (_textFieldRenderer->getDeleteBackward()) {
        // The size is refreshed before the event, so a listener that reads it sees the changed
        // text's size. The flag is a single bool, so several deletions between two updates give
        // one event.
        rendererChanged();
        reportEvent(EventType::TEXT_DELETED);
        _textFieldRenderer->setDeleteBackward(false);
    }
    if (_textFieldRenderer->getInsertText()) {
        rendererChanged();
        reportEvent(EventType::TEXT_INSERTED);
        _textFieldRenderer->setInsertText(false);
    }
}

void TextField::reportEvent(EventType event) {
    // Also held here, because the first listener may drop the last reference and _eventCallback is
    // read after it returns.
    RefPtr<TextField> hold(this);
    // Calls a local copy, so a listener may replace or clear the field's callback without
    // destroying the function that is running.
    if (EventCallback callback = _textFieldEventCallback)
        callback(this, event);
    // The general widget listener comes second and gets the same event as a number. It is read
    // only now, so a change made by the first listener already counts.
    if (Widget::EventCallback callback = _eventCallback)
        callback(this, static_cast<int>(event));
}

bool TextField::hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const {
    if (!_useTouchArea)
        return Widget::hitTest(point, camera, hitPoint);
    // Spreads the difference between widget and touch area according to the anchor. A 200 x 40
    // field with a 300 x 100 touch area and a centred anchor gets the origin (-50, -30), so the
    // area reaches 50 beyond the sides and 30 beyond top and bottom; with anchor (0, 0) it starts
    // at the field's own corner.
    const Vec2 origin((_contentSize.width - _touchWidth) * _anchorPoint.x,
                      (_contentSize.height - _touchHeight) * _anchorPoint.y);
    const Rect area(origin.x, origin.y, _touchWidth, _touchHeight);
    return isScreenPointInRect(point, camera, getWorldToNodeTransform(), area, nullptr);
}

bool TextField::handleTouchBegan(Touch* touch, Event* event) {
    // Runs first because the test below needs _hit for this touch.
    const bool claimed = Widget::handleTouchBegan(touch, event);
    if (_hit) {
        if (isFocusEnabled())
            requestFocus();
        _textFieldRenderer->attachWithIME();
    } else
        didNotSelectSelf();
    return claimed;
}

Node* TextField::getVirtualRenderer() {
    return _textFieldRenderer.get();
}

Size TextField::getVirtualRendererSize() const {
    // The widget's init asks before this class can tell that the renderer is missing.
    return _textFieldRenderer ? _textFieldRenderer->getContentSize() : Size();
}

void TextField::handleSizeChanged() {
    Widget::handleSizeChanged();
    _textFieldRendererAdaptDirty = true;
}

void TextField::adaptRenderers() {
    if (!_textFieldRendererAdaptDirty)
        return;
    // The renderer gets an area but no scale. A field that adapts to its content leaves the area
    // alone and is only centred.
    if (!_ignoreSize)
        _textFieldRenderer->setDimensions(_contentSize.width, _contentSize.height);
    _textFieldRenderer->setPosition(_contentSize.width / 2, _contentSize.height / 2);
    _textFieldRendererAdaptDirty = false;
}

Widget* TextField::createCloneInstance() {
    return create();
}

void TextField::copyTypeSpecificProperties(Widget* widget) {
    auto* model = dynamic_cast<TextField*>(widget);
    if (!model)
        return;
    setString(model->getString());
    setPlaceHolder(model->getPlaceHolder());
    // Size before name: a fresh field may still have another font kind, but setFontSize stores the
    // number and setFontName puts it into the font file's config. A model with a font file at 24
    // therefore arrives at 24.
    setFontSize(model->_fontSize);
    setFontName(model->_fontName);
    // Enabled before the length is set, so that the setString inside setMaxLength already applies
    // the limit.
    setMaxLengthEnabled(model->isMaxLengthEnabled());
    setMaxLength(model->getMaxLength());
    setPasswordEnabled(model->isPasswordEnabled());
    setPasswordStyleText(model->getPasswordStyleText());
    // The flags are copied after the text and style, because in password mode setString raises the
    // insert flag itself; the model's value then replaces it, and the copying is not reported as
    // typing.
    setAttachWithIME(model->getAttachWithIME());
    setDetachWithIME(model->getDetachWithIME());
    setInsertText(model->getInsertText());
    setDeleteBackward(model->getDeleteBackward());
    // The clone gets copies of both callbacks, so the model's listeners also hear the clone, which
    // passes itself as the sender.
    _textFieldEventCallback = model->_textFieldEventCallback;
    _eventCallback = model->_eventCallback;
}

void TextField::listHolds(std::vector<const Ref*>& holds) const {
    Widget::listHolds(holds);
    holds.push_back(_textFieldRenderer.get());
}

} // namespace ui
} // namespace gx
