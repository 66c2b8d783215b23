/*
 * Keeps an edit box's stored settings, its two drawn labels and the native control in step. A
 * setter stores its value, hands it to a platform hook and, where it shows, applies it to a label.
 * Outside an edit, either the text label or the placeholder is visible, depending on whether the
 * text is empty; openKeyboard hides both and shows the native control, and finishEditing reverses
 * that. The control's reports arrive through the notify methods, which update the stored text and
 * raise script events. setup has to run before anything that touches the labels, because it
 * creates them.
 */
#include "ui/EditBoxImplCommon.h"

#include "2d/CalloutHold.h"
#include "2d/Label.h"
#include "base/ScriptEngineHolder.h"
#include "ui/EditBox.h"
#include "ui/EditBoxText.h"
#include "ui/Helper.h"

namespace gx {
namespace ui {

namespace {

// The input flag value under which maskedText hides the text.
constexpr int kSecretFlag = 0;
// The input mode value that makes the labels wrap and start at the top; other modes are laid out
// as one centred line.
constexpr int kMultiLineMode = 0;

} // namespace

EditBoxImplCommon::EditBoxImplCommon(EditBox* editBox) : _editBox(editBox) {}

// Defined here, where Label is a complete type; the header only forward-declares it.
EditBoxImplCommon::~EditBoxImplCommon() = default;

// The order matters: the default font name is asked of the platform once its control exists, and
// setContentSize positions labels that must already have been created.
bool EditBoxImplCommon::setup(const Size& size) {
    platformCreateControl(Rect(0, 0, size.width, size.height));
    initInactiveLabels(size);
    setContentSize(size);
    return true;
}

void EditBoxImplCommon::initInactiveLabels(const Size& size) {
    // Copied into a string because the hook returns a bare pointer into storage it manages itself.
    const std::string fontName = platformDefaultFontName();

    _label.reset(Label::create());
    _label->setAnchorPoint(Vec2(0.0f, 1.0f));
    _label->setOverflow(LabelOverflow::CLAMP);
    // Hidden until refreshLabels finds text to show; a new box is empty, so the placeholder is not
    // hidden here.
    _label->setVisible(false);
    _editBox->addChild(_label.get(), kLabelZOrder);

    _labelPlaceHolder.reset(Label::create());
    _labelPlaceHolder->setAnchorPoint(Vec2(0.0f, 1.0f));
    _labelPlaceHolder->setColor(Color3B(166, 166, 166));
    _labelPlaceHolder->enableWrap(false);
    _editBox->addChild(_labelPlaceHolder.get(), kLabelZOrder);

    // Two thirds of the height in whole points: a box 50 high starts with size 33.
    const int fontSize = editBoxFontSize(size.height);
    setFont(fontName.c_str(), fontSize);
    setPlaceholderFont(fontName.c_str(), fontSize);
}

// Both labels are anchored at their top left corner, so the y values here are those of a top edge.
void EditBoxImplCommon::placeInactiveLabels(const Size& size) {
    _label->setDimensions(size.width, size.height);
    if (_editBoxInputMode == kMultiLineMode) {
        _label->setPosition(Vec2(5.0f, size.height - 5.0f));
        _label->setVerticalAlignment(TextVAlignment::TOP);
        _label->enableWrap(true);
        _labelPlaceHolder->setPosition(Vec2(5.0f, size.height - 5.0f));
        _labelPlaceHolder->setVerticalAlignment(TextVAlignment::TOP);
    } else {
        _label->enableWrap(false);
        _label->setPosition(Vec2(5.0f, size.height));
        _label->setVerticalAlignment(TextVAlignment::CENTER);
        // The placeholder is not given the box's dimensions, so it is centred by its own height:
        // 20 high in a box of 40, its top goes to 30, leaving 10 above and below.
        _labelPlaceHolder->setPosition(
            Vec2(5.0f, (size.height + _labelPlaceHolder->getContentSize().height) / 2));
        _labelPlaceHolder->setVerticalAlignment(TextVAlignment::CENTER);
    }
}

// fontName must not be null, since it is assigned to a std::string.
void EditBoxImplCommon::setFont(const char* fontName, int fontSize) {
    _fontName = fontName;
    _fontSize = fontSize;
    // The native control is sized in screen points, so it follows the label's world scale.
    platformSetFont(fontName, static_cast<int>(fontSize * _label->getNodeToWorldAffineTransform().a));
    // An empty name, or below a size of zero or less, leaves the label's current value in place.
    if (!_fontName.empty())
        _label->setSystemFontName(fontName);
    if (fontSize > 0)
        _label->setSystemFontSize(static_cast<float>(fontSize));
}

void EditBoxImplCommon::setFontColor(const Color4B& color) {
    _colText = color;
    platformSetFontColor(color);
    _label->setTextColor(color);
}

void EditBoxImplCommon::setPlaceholderFont(const char* fontName, int fontSize) {
    _placeholderFontName = fontName;
    _placeholderFontSize = fontSize;
    platformSetPlaceholderFont(
        fontName, static_cast<int>(fontSize * _labelPlaceHolder->getNodeToWorldAffineTransform().a));
    if (!_placeholderFontName.empty())
        _labelPlaceHolder->setSystemFontName(fontName);
    if (fontSize > 0)
        _labelPlaceHolder->setSystemFontSize(static_cast<float>(fontSize));
}

void EditBoxImplCommon::setPlaceholderFontColor(const Color4B& color) {
    _colPlaceHolder = color;
    platformSetPlaceholderFontColor(color);
    _labelPlaceHolder->setTextColor(color);
}

void EditBoxImplCommon::setInputMode(int inputMode) {
    _editBoxInputMode = inputMode;
    platformSetInputMode(inputMode);
    // The mode decides between the wrapped and the one-line layout, so the labels are placed again
    // at the box's current size.
    placeInactiveLabels(_editBox->getContentSize());
}

void EditBoxImplCommon::setInputFlag(int inputFlag) {
    _editBoxInputFlag = inputFlag;
    platformSetInputFlag(inputFlag);
}

void EditBoxImplCommon::setMaxLength(int maxLength) {
    _maxLength = maxLength;
    platformSetMaxLength(maxLength);
}

void EditBoxImplCommon::setTextHorizontalAlignment(int alignment) {
    _alignment = alignment;
    platformSetTextHorizontalAlignment(alignment);
}

void EditBoxImplCommon::setReturnType(int returnType) {
    _keyboardReturnType = returnType;
    platformSetReturnType(returnType);
}

// Null is ignored and keeps the current text; an empty string clears it, and outside an edit
// refreshLabels then brings the placeholder back.
void EditBoxImplCommon::setText(const char* text) {
    if (text == nullptr)
        return;
    platformSetText(text);
    _text = text;
    refreshLabels();
}

void EditBoxImplCommon::setPlaceHolder(const char* placeHolder) {
    if (placeHolder == nullptr)
        return;
    _placeHolder = placeHolder;
    platformSetPlaceHolder(placeHolder);
    _labelPlaceHolder->setString(_placeHolder);
}

void EditBoxImplCommon::moveViewForKeyboard(float duration, float distance) {
    (void)duration;
    (void)distance;
}

// With the edit flag set, a refreshLabels call during the edit, for example from setText, updates
// the label's string but leaves both labels hidden.
void EditBoxImplCommon::openKeyboard() {
    _label->setVisible(false);
    _labelPlaceHolder->setVisible(false);
    _editingMode = true;
    platformSetVisible(true);
    platformOpenKeyboard();
}

// The labels are not shown here; finishEditing or the next refreshLabels call does that.
void EditBoxImplCommon::closeKeyboard() {
    platformCloseKeyboard();
    _editingMode = false;
}

// Showing goes through refreshLabels, so the label that suits the text appears and the native
// control is left as it is; hiding covers all three.
void EditBoxImplCommon::setVisible(bool visible) {
    if (visible) {
        refreshLabels();
    } else {
        platformSetVisible(false);
        _label->setVisible(false);
        _labelPlaceHolder->setVisible(false);
    }
}

void EditBoxImplCommon::setContentSize(const Size& size) {
    _contentSize = size;
    placeInactiveLabels(size);
}

void EditBoxImplCommon::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    (void)renderer;
    (void)transform;
    // The native control is not drawn by the scene, so its rectangle is pushed to it by hand, and
    // only when the flags are nonzero.
    if (flags != 0)
        platformUpdateFrame(Helper::convertBoundingBoxToScreen(_editBox));
}

void EditBoxImplCommon::onEnter() {
    // getText is virtual, so a platform class can supply the control's own text here instead of
    // _text.
    const char* text = getText();
    if (text != nullptr)
        showInactiveText(text);
}

std::string EditBoxImplCommon::maskedText(const std::string& text, int inputFlag) {
    return inputFlag == kSecretFlag ? EditBoxText::secretMask(text) : text;
}

void EditBoxImplCommon::showInactiveText(const std::string& text) {
    _label->setString(maskedText(text, _editBoxInputFlag));
    const Size labelSize = _label->getContentSize();
    const Size boxSize = _editBox->getContentSize();
    // Both sides are fixed even if only one is too large: a label of 260 by 30 in a box of 200 by
    // 40 is set to 200 by 40.
    if (labelSize.width > boxSize.width || labelSize.height > boxSize.height)
        _label->setDimensions(boxSize.width, boxSize.height);
}

// Only the horizontal part changes; the vertical alignment chosen by placeInactiveLabels is read
// back and kept. The stored int is cast directly, so its values must match TextHAlignment.
void EditBoxImplCommon::alignLabels() {
    const auto horizontal = static_cast<TextHAlignment>(_alignment);
    _label->setAlignment(horizontal, _label->getVerticalAlignment());
    _labelPlaceHolder->setAlignment(horizontal, _labelPlaceHolder->getVerticalAlignment());
}

void EditBoxImplCommon::refreshLabels() {
    showInactiveText(_text);
    alignLabels();
    if (!_editingMode) {
        _label->setVisible(!_text.empty());
        _labelPlaceHolder->setVisible(_text.empty());
    }
}

void EditBoxImplCommon::finishEditing(const std::string& text) {
    (void)text;
    // Cleared before refreshLabels, which would otherwise leave both labels hidden. The labels are
    // filled from _text, not from the argument.
    _editingMode = false;
    platformSetVisible(false);
    refreshLabels();
}

void EditBoxImplCommon::sendEvent(const char* name) {
    const int handler = _editBox->getScriptEditBoxHandler();
    if (handler == 0)
        return;
    ScriptEngineProtocol* engine = ScriptEngineHolder::getInstance()->getScriptEngine();
    if (engine == nullptr)
        return;
    // Held: the handler may remove the edit box, which owns this and the native control whose
    // call this is; the control goes on once the handler returns.
    CalloutHold hold(_editBox);
    CommonScriptData data(handler, name, _editBox);
    ScriptEvent event(kCommonEvent, &data);
    engine->sendEvent(event);
}

void EditBoxImplCommon::notifyEditingBegan() {
    sendEvent("began");
}

void EditBoxImplCommon::notifyEditingChanged(const std::string& text) {
    // Stored without refreshing the labels; finishEditing brings them up to date when the edit
    // ends.
    _text = text;
    sendEvent("changed");
}

void EditBoxImplCommon::notifyEditingEnded(const std::string& text) {
    _text = text;
    // The edit box may be released by the script handler; keep it until the labels are done.
    CalloutHold hold(_editBox);
    // Both events go out before the labels are refreshed, so if a handler calls setText, its text
    // is the one shown afterwards.
    sendEvent("ended");
    sendEvent("return");
    finishEditing(text);
}

} // namespace ui
} // namespace gx
