/*
 * Couples a widget with an implementation object that owns the text, fonts and keyboard.
 * Initialisation creates that object, fits the background and installs the tap listener; until
 * then the pointer is null, which is why the forwarding methods test it. Position, anchor, size
 * and visibility go to the widget first and then to the implementation, keeping the two in step. A
 * finished tap opens the keyboard, and the keyboard reports then ask the implementation to shift
 * the view by a height kept in _adjustHeight.
 */
#include "ui/EditBox.h"

#include <new>

#include "base/ScriptEngineHolder.h"
#include "base/TrackedRef.h"
#include "math/AffineTransform.h"
#include "ui/EditBoxImplIOS.h"
#include "ui/EditBoxText.h"
#include "ui/Scale9Sprite.h"

namespace gx {
namespace ui {

namespace {

// These two live at file scope because the colour getters return references: a fallback local to
// the getter would dangle.
const Color4B kDefaultFontColor(255, 255, 255, 255);
const Color4B kDefaultPlaceholderColor(166, 166, 166, 255);
// Lowers the tracked rectangle in keyboardWillShow, so the view moves this much further than the
// box's own bottom edge needs.
constexpr float kKeyboardMargin = 4.0f;
constexpr float kPositionUpdateInterval = 0.1f;

} // namespace

EditBox* EditBox::create(const Size& size, const std::string& normalImage, TextureSource textureSource) {
    auto* box = new (std::nothrow) EditBox();
    if (box == nullptr)
        return nullptr;
    // On failure the box is deleted directly, as it has not yet been handed to the autorelease
    // pool.
    if (!box->initWithSizeAndBackgroundSprite(size, normalImage, textureSource)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

EditBox* EditBox::create(const Size& size, Scale9Sprite* normalSprite, Scale9Sprite* pressedSprite,
                         Scale9Sprite* disabledSprite) {
    (void)pressedSprite;
    (void)disabledSprite;
    auto* box = new (std::nothrow) EditBox();
    if (box == nullptr)
        return nullptr;
    if (!box->initWithSizeAndBackgroundSprite(size, normalSprite)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

// Defined here because the header only forward declares EditBoxImpl, and destroying the unique_ptr
// needs the complete type.
EditBox::EditBox() = default;

// The implementation was given a pointer to this box, so it is destroyed first, while the box's
// members are all still alive and the script handler is still registered.
EditBox::~EditBox() {
    _editBoxImpl.reset();
    unregisterScriptEditBoxHandler();
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalImage,
                                              TextureSource textureSource) {
    // PLIST looks the name up as a sprite frame; any other source treats it as a file. A null
    // sprite is not an error in the overload called below: the box is then set up without a
    // background.
    Scale9Sprite* background = textureSource == TextureSource::PLIST
                                   ? Scale9Sprite::createWithSpriteFrameName(normalImage)
                                   : Scale9Sprite::create(normalImage);
    return initWithSizeAndBackgroundSprite(size, background);
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite) {
    // The background becomes a protected child: one of another parent, or one holding this
    // box, is refused before anything changes.
    if (normalSprite && normalSprite->getParent() != this &&
        !mayTakeChild(normalSprite, "EditBox::initWithSizeAndBackgroundSprite"))
        return false;
    if (!Widget::init())
        return false;
    // Has to come before setContentSize and setPosition below, because their overrides pass the
    // values on only when an implementation exists.
    _editBoxImpl = std::make_unique<EditBoxImplIOS>(this);
    _editBoxImpl->setup(size);
    // A new box is multi-line until a script picks another mode.
    _editBoxImpl->setInputMode(static_cast<int>(EntryMode::MULTI_LINE));

    _backgroundSprite.reset(normalSprite);
    setContentSize(size);
    setPosition(Vec2(0.0f, 0.0f));
    if (_backgroundSprite) {
        // The middle of the box: a size of 200 by 60 gives (100, 30). adaptRenderers repeats this
        // calculation after a resize.
        _backgroundSprite->setPosition(Vec2(size.width / 2, size.height / 2));
        _backgroundSprite->setContentSize(size);
        addProtectedChild(_backgroundSprite.get());
        // Kept only while a child: an enter handler may have taken it away again.
        if (_backgroundSprite->getParent() != this)
            _backgroundSprite.reset();
    }
    setTouchEnabled(true);
    // A widget cloned from this box copies the callback: it reaches this box only while it
    // lives, and only for this box's own touches, never the copy's.
    addTouchEventListener([self = TrackedRef<EditBox>(this)](Ref* sender, TouchEventType type) {
        if (EditBox* box = self.get(); box != nullptr && sender == box)
            box->touchDownAction(sender, type);
    });
    return true;
}

void EditBox::setText(const char* text) {
    // Null leaves the present text alone, while an empty string is passed on like any other text.
    if (text != nullptr && _editBoxImpl)
        _editBoxImpl->setText(text);
}

const char* EditBox::getText() const {
    if (!_editBoxImpl)
        return "";
    const char* text = _editBoxImpl->getText();
    // Never returns null, so callers can build a std::string from the result directly.
    return text != nullptr ? text : "";
}

void EditBox::setFont(const char* fontName, int fontSize) {
    if (fontName != nullptr && _editBoxImpl)
        _editBoxImpl->setFont(fontName, fontSize);
}

void EditBox::setFontName(const char* fontName) {
    // The implementation takes name and size together, so the current size is read back and passed
    // in unchanged; setFontSize does the same with the name.
    if (fontName != nullptr && _editBoxImpl)
        _editBoxImpl->setFont(fontName, _editBoxImpl->getFontSize());
}

const char* EditBox::getFontName() const {
    return _editBoxImpl ? _editBoxImpl->getFontName() : "";
}

void EditBox::setFontSize(int fontSize) {
    if (_editBoxImpl)
        _editBoxImpl->setFont(_editBoxImpl->getFontName(), fontSize);
}

int EditBox::getFontSize() const {
    // -1 tells a caller that there is no implementation to ask.
    return _editBoxImpl ? _editBoxImpl->getFontSize() : -1;
}

void EditBox::setFontColor(const Color3B& color) {
    // A three-part colour is made fully opaque, replacing any alpha set earlier through the
    // Color4B overload.
    setFontColor(Color4B(color.r, color.g, color.b, 255));
}

void EditBox::setFontColor(const Color4B& color) {
    if (_editBoxImpl)
        _editBoxImpl->setFontColor(color);
}

const Color4B& EditBox::getFontColor() const {
    return _editBoxImpl ? _editBoxImpl->getFontColor() : kDefaultFontColor;
}

void EditBox::setPlaceholderFont(const char* fontName, int fontSize) {
    if (fontName != nullptr && _editBoxImpl)
        _editBoxImpl->setPlaceholderFont(fontName, fontSize);
}

void EditBox::setPlaceholderFontName(const char* fontName) {
    // Reads the current size back so that only the name changes, as setFontName does for the main
    // text.
    if (fontName != nullptr && _editBoxImpl)
        _editBoxImpl->setPlaceholderFont(fontName, _editBoxImpl->getPlaceholderFontSize());
}

const char* EditBox::getPlaceholderFontName() const {
    return _editBoxImpl ? _editBoxImpl->getPlaceholderFontName() : "";
}

void EditBox::setPlaceholderFontSize(int fontSize) {
    if (_editBoxImpl)
        _editBoxImpl->setPlaceholderFont(_editBoxImpl->getPlaceholderFontName(), fontSize);
}

int EditBox::getPlaceholderFontSize() const {
    return _editBoxImpl ? _editBoxImpl->getPlaceholderFontSize() : -1;
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
    setPlaceholderFontColor(Color4B(color.r, color.g, color.b, 255));
}

void EditBox::setPlaceholderFontColor(const Color4B& color) {
    if (_editBoxImpl)
        _editBoxImpl->setPlaceholderFontColor(color);
}

const Color4B& EditBox::getPlaceholderFontColor() const {
    return _editBoxImpl ? _editBoxImpl->getPlaceholderFontColor() : kDefaultPlaceholderColor;
}

void EditBox::setPlaceHolder(const char* placeHolder) {
    if (placeHolder != nullptr && _editBoxImpl)
        _editBoxImpl->setPlaceHolder(placeHolder);
}

const char* EditBox::getPlaceHolder() const {
    return _editBoxImpl ? _editBoxImpl->getPlaceHolder() : "";
}

void EditBox::setInputMode(EntryMode inputMode) {
    // Modes, flags and return keys cross to the implementation as plain ints, so renumbering an
    // enum here also changes what the implementation receives.
    if (_editBoxImpl)
        _editBoxImpl->setInputMode(static_cast<int>(inputMode));
}

EditBox::EntryMode EditBox::getInputMode() const {
    // The fallback differs from a set-up box, which starts as MULTI_LINE.
    return _editBoxImpl ? static_cast<EntryMode>(_editBoxImpl->getInputMode()) : EntryMode::ONE_LINE;
}

void EditBox::setInputFlag(EntryFlag inputFlag) {
    if (_editBoxImpl)
        _editBoxImpl->setInputFlag(static_cast<int>(inputFlag));
}

EditBox::EntryFlag EditBox::getInputFlag() const {
    return _editBoxImpl ? static_cast<EntryFlag>(_editBoxImpl->getInputFlag()) : EntryFlag::NO_CAPITALIZE;
}

void EditBox::setReturnType(ReturnKey returnType) {
    if (_editBoxImpl)
        _editBoxImpl->setReturnType(static_cast<int>(returnType));
}

EditBox::ReturnKey EditBox::getReturnType() const {
    return _editBoxImpl ? static_cast<ReturnKey>(_editBoxImpl->getReturnType()) : ReturnKey::DEFAULT_KEY;
}

void EditBox::setMaxLength(int maxLength) {
    if (_editBoxImpl)
        _editBoxImpl->setMaxLength(maxLength);
}

int EditBox::getMaxLength() {
    return _editBoxImpl ? _editBoxImpl->getMaxLength() : -1;
}

void EditBox::setTextHorizontalAlignment(int alignment) {
    if (_editBoxImpl)
        _editBoxImpl->setTextHorizontalAlignment(alignment);
}

int EditBox::getTextHorizontalAlignment() const {
    return _editBoxImpl ? _editBoxImpl->getTextHorizontalAlignment() : 0;
}

void EditBox::setPadding(float left, float top, float right, float bottom) {
    _padding.setMargin(left, top, right, bottom);
    // Sends the unchanged position again; the margin itself is not passed, and is read through
    // getPadding.
    if (_editBoxImpl)
        _editBoxImpl->setPosition(getPosition());
}

void EditBox::registerScriptEditBoxHandler(int handler) {
    unregisterScriptEditBoxHandler();
    _scriptEditBoxHandler = handler;
}

void EditBox::unregisterScriptEditBoxHandler() {
    // Zero means no handler, so repeated calls, such as the one from the destructor, do nothing.
    if (_scriptEditBoxHandler == 0)
        return;
    // With no script engine there is nothing to remove the handler from, and the id is simply
    // forgotten.
    if (ScriptEngineProtocol* engine = ScriptEngineHolder::getInstance()->getScriptEngine())
        engine->removeScriptHandler(_scriptEditBoxHandler);
    _scriptEditBoxHandler = 0;
}

void EditBox::touchDownAction(Ref* sender, TouchEventType controlEvent) {
    (void)sender;
    // Only the end of a touch opens the keyboard; the other touch events are ignored.
    if (controlEvent == TouchEventType::ENDED && _editBoxImpl)
        _editBoxImpl->openKeyboard();
}

void EditBox::backSpace() {
    if (!_editBoxImpl)
        return;
    const char* current = _editBoxImpl->getText();
    std::string text = current != nullptr ? current : "";
    if (text.empty())
        return;
    // The shortened text is built in a separate string, so the implementation is not handed a
    // pointer into the buffer it is about to replace.
    const std::string result = EditBoxText::withoutLastCharacter(text);
    _editBoxImpl->setText(result.c_str());
}

std::string EditBox::getDescription() const {
    return "EditBox";
}

void EditBox::setPosition(const Vec2& position) {
    // Before initialisation only the widget gets the value. The same holds for the anchor, size
    // and visibility setters below.
    Widget::setPosition(position);
    if (_editBoxImpl)
        _editBoxImpl->setPosition(position);
}

void EditBox::setAnchorPoint(const Vec2& anchorPoint) {
    Widget::setAnchorPoint(anchorPoint);
    if (_editBoxImpl)
        _editBoxImpl->setAnchorPoint(anchorPoint);
}

void EditBox::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    if (_editBoxImpl)
        _editBoxImpl->setContentSize(size);
}

void EditBox::setVisible(bool visible) {
    Widget::setVisible(visible);
    if (_editBoxImpl)
        _editBoxImpl->setVisible(visible);
}

void EditBox::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    Widget::draw(renderer, transform, flags);
    // Only the transform-dirty bits are passed on; the other flags stop here.
    if (_editBoxImpl)
        _editBoxImpl->draw(renderer, transform, flags & FLAGS_TRANSFORM_DIRTY);
}

void EditBox::adaptRenderers() {
    // Does nothing unless the size has changed, and leaves the dirty flag as it is. A new size of
    // 300 by 80 stretches the background to match and places it at (150, 40).
    if (_contentSizeDirty && _backgroundSprite) {
        _backgroundSprite->setContentSize(_contentSize);
        _backgroundSprite->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
    }
}

void EditBox::onEnter() {
    Widget::onEnter();
    if (_editBoxImpl)
        _editBoxImpl->onEnter();
    // Moving a parent shifts the box on screen without calling its setPosition, so the
    // implementation is also given a regular chance to catch up.
    schedule(static_cast<SEL_SCHEDULE>(&EditBox::updatePosition), kPositionUpdateInterval);
}

void EditBox::updatePosition(float dt) {
    if (_editBoxImpl)
        _editBoxImpl->updatePosition(dt);
}

void EditBox::onExit() {
    Widget::onExit();
    // A box that leaves the scene during typing must not keep the keyboard open.
    if (_editBoxImpl)
        _editBoxImpl->closeKeyboard();
}

void EditBox::keyboardWillShow(IMEKeyboardNotificationInfo& info) {
    // The box is converted to world space before it is compared with the keyboard's final
    // rectangle.
    Rect tracked = RectApplyAffineTransform(Rect(0, 0, _contentSize.width, _contentSize.height),
                                            getNodeToWorldAffineTransform());
    tracked.origin.y -= kKeyboardMargin;
    // A keyboard that ends up clear of the lowered rectangle moves nothing and leaves
    // _adjustHeight untouched.
    if (!tracked.intersectsRect(info.end))
        return;
    // The distance from the rectangle's bottom to the keyboard's top, with y pointing up. For a
    // box whose bottom is at 100, the margin gives 96; a keyboard reaching 250 then asks for a
    // move of 154.
    _adjustHeight = info.end.getMaxY() - tracked.getMinY();
    if (_editBoxImpl)
        _editBoxImpl->moveViewForKeyboard(info.duration, _adjustHeight);
}

void EditBox::keyboardDidShow(IMEKeyboardNotificationInfo& info) {
    (void)info;
}

void EditBox::keyboardWillHide(IMEKeyboardNotificationInfo& info) {
    // Passes the stored height with its sign reversed, so 154 becomes -154. It is 0 until a
    // keyboard first overlaps the box.
    if (_editBoxImpl)
        _editBoxImpl->moveViewForKeyboard(info.duration, -_adjustHeight);
}

void EditBox::keyboardDidHide(IMEKeyboardNotificationInfo& info) {
    (void)info;
}

void EditBox::listHolds(std::vector<const Ref*>& holds) const {
    Widget::listHolds(holds);
    // The entry is null when the box has no background, so code that reads the list has to allow
    // for that.
    holds.push_back(_backgroundSprite.get());
}

} // namespace ui
} // namespace gx
