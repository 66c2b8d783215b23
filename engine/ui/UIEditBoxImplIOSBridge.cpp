/*
 * Runs the native text control behind an edit box and passes its editing callbacks on to that box.
 * Each change of control, from the constructor's first one to the destructor's removal, goes
 * through setTextInput, which moves the visible state across and detaches the old control. The
 * input flag and return type are also kept in members so that they can be applied to a new
 * control. Opening the keyboard gives the control focus; from then on the delegate methods filter
 * the text and report the start, the changes and the end of editing.
 */
#include "ui/UIEditBoxImplIOSBridge.h"

#include "director/Director.h"
#include "host/ui/TextField.h"
#include "host/ui/TextView.h"
#include "platform/EAGLView.h"
#include "platform/GLView.h"
#include "platform/TextInputBridge.h"
#include "scheduler/ScheduledWork.h"
#include "scheduler/Scheduler.h"
#include "ui/EditBoxImplIOS.h"
#include "ui/EditBoxText.h"

namespace gx {
namespace ui {

namespace {

constexpr float kControlInset = 5.0f;

GLView* currentGLView() {
    Director* director = Director::getInstance();
    return director ? director->getOpenGLView() : nullptr;
}

EAGLView* currentEAGLView() {
    GLView* view = currentGLView();
    return view ? view->getEAGLView() : nullptr;
}

// The lookups chain: with no director, no GL view or no EAGL view the answer is null, and callers
// then skip the step that needed it.
TextInputBridge* currentTextInputBridge() {
    EAGLView* view = currentEAGLView();
    return view ? view->getTextInputBridge() : nullptr;
}

host::Rect toHost(const Rect& rect) {
    return host::Rect(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

} // namespace

// Starts with the multi-line control, the kind input mode 0 asks for. The delegate methods use
// editBox without a null check, so it has to be non-null and outlive this object.
UIEditBoxImplIOSBridge::UIEditBoxImplIOSBridge(const Rect& frame, EditBoxImplIOS* editBox)
    : _editBox(editBox), _frameRect(frame) {
    createMultiLineTextField();
}

UIEditBoxImplIOSBridge::~UIEditBoxImplIOSBridge() {
    // Clears the control's delegate, which points at this object, before the object goes away.
    setTextInput(nullptr);
}

// Modes 2 and 5 share the decimal pad. Mode 0, the multi-line one, and unknown values get the
// default keyboard.
int UIEditBoxImplIOSBridge::keyboardTypeForInputMode(int inputMode) {
    switch (inputMode) {
    case 1:
        return static_cast<int>(host::KeyboardType::EmailAddress);
    case 2:
    case 5:
        return static_cast<int>(host::KeyboardType::DecimalPad);
    case 3:
        return static_cast<int>(host::KeyboardType::PhonePad);
    case 4:
        return static_cast<int>(host::KeyboardType::Url);
    default:
        return static_cast<int>(host::KeyboardType::Default);
    }
}

int UIEditBoxImplIOSBridge::returnKeyTypeFor(int returnType) {
    switch (returnType) {
    case 1:
        return static_cast<int>(host::ReturnKeyType::Done);
    case 2:
        return static_cast<int>(host::ReturnKeyType::Send);
    case 3:
        return static_cast<int>(host::ReturnKeyType::Search);
    case 4:
        return static_cast<int>(host::ReturnKeyType::Go);
    case 5:
        return static_cast<int>(host::ReturnKeyType::Next);
    default:
        return static_cast<int>(host::ReturnKeyType::Default);
    }
}

bool UIEditBoxImplIOSBridge::isMultiLine() const {
    // Also false when there is no control, which is why setInputMode tests _textInput separately.
    return dynamic_cast<host::TextView*>(_textInput.get()) != nullptr;
}

void UIEditBoxImplIOSBridge::applyInset(host::TextEditor& control) const {
    GLView* view = currentGLView();
    const float scaleX = view ? view->getScaleX() : 1.0f;
    const float contentScale = view ? view->getContentScaleFactor() : 1.0f;
    // With a scaleX of 1.5 and a content scale of 2 the inset is 5 * 1.5 / 2 = 3.75; without a
    // view it stays 5. A content scale of zero or less counts as 1, which avoids dividing by zero.
    const double inset = kControlInset * scaleX / (contentScale > 0.0f ? contentScale : 1.0f);
    control.setTextInset(host::EdgeInsets{inset, inset, inset, inset});
}

void UIEditBoxImplIOSBridge::createSingleLineTextField() {
    setTextInput(std::make_shared<host::TextField>(toHost(_frameRect)));
}

void UIEditBoxImplIOSBridge::createMultiLineTextField() {
    setTextInput(std::make_shared<host::TextView>(toHost(_frameRect)));
}

void UIEditBoxImplIOSBridge::setTextInput(std::shared_ptr<host::TextEditor> textInput) {
    // Setting the current control again must stop here, or the steps below would clear its
    // delegate and take it out of its superview while it is still in use.
    if (textInput == _textInput)
        return;
    std::shared_ptr<host::TextEditor> old = _textInput;
    if (textInput) {
        textInput->setBackgroundColor(host::Color::clear());
        // A new control stays hidden until setVisible(true), even when it replaces a visible one.
        textInput->setHidden(true);
        textInput->setReturnKeyType(host::ReturnKeyType::Default);
        applyInset(*textInput);
        textInput->setTextColor(old ? old->textColor() : host::Color::white());
        textInput->setText(old ? old->text() : std::string());
        textInput->setPlaceholder(old ? old->placeholder() : std::string());
        textInput->setFont(old ? old->font() : host::Font::system(editBoxFontSize(_frameRect.size.height)));
        // Depends on the font set just above: the first control has no predecessor, so its
        // placeholder takes the control's own font.
        textInput->setPlaceholderFont(old ? old->placeholderFont() : textInput->font());
        textInput->setPlaceholderColor(old ? old->placeholderColor() : host::Color::grey(2.0 / 3.0));
        // Attached last, so that nothing set above can reach the delegate methods through the new
        // control.
        textInput->setDelegate(this);
    }
    if (old) {
        // Quietly: the replaced control's edit is not the player's end of editing.
        old->setDelegate(nullptr);
        old->resignFirstResponder();
        if (EAGLView* view = currentEAGLView())
            view->removeOverlayView(old.get());
        old->removeFromSuperview();
    }
    _textInput = std::move(textInput);
    if (_textInput) {
        // These two are not read from the old control but applied again from the members, so they
        // have to follow the assignment: both setters act on _textInput. With the initial values,
        // flag 5 turns autocapitalization off and return type 0 gives the default key.
        setInputFlag(_dataInputMode);
        setReturnType(_keyboardReturnType);
    }
}

// Fonts, colours, text and placeholder are stored in the control alone, so this setter and its
// neighbours do nothing without one, and setTextInput has to read the values off the old control.
void UIEditBoxImplIOSBridge::setFont(const host::Font& font) {
    if (_textInput)
        _textInput->setFont(font);
}

void UIEditBoxImplIOSBridge::setTextColor(const host::Color& color) {
    if (_textInput)
        _textInput->setTextColor(color);
}

void UIEditBoxImplIOSBridge::setPlaceholderFont(const host::Font& font) {
    if (_textInput)
        _textInput->setPlaceholderFont(font);
}

void UIEditBoxImplIOSBridge::setPlaceholderTextColor(const host::Color& color) {
    if (_textInput)
        _textInput->setPlaceholderColor(color);
}

void UIEditBoxImplIOSBridge::setTextHorizontalAlignment(int alignment) {
    if (!_textInput)
        return;
    // Any value other than 1 and 2 aligns left.
    const host::TextAlign align = alignment == 1   ? host::TextAlign::Center
                                  : alignment == 2 ? host::TextAlign::Right
                                                   : host::TextAlign::Left;
    _textInput->setTextAlignment(align);
}

void UIEditBoxImplIOSBridge::setText(const std::string& text) {
    if (_textInput)
        _textInput->setText(text);
}

void UIEditBoxImplIOSBridge::setPlaceHolder(const std::string& placeHolder) {
    if (_textInput)
        _textInput->setPlaceholder(placeHolder);
}

std::string UIEditBoxImplIOSBridge::text() const {
    return _textInput ? _textInput->text() : std::string();
}

void UIEditBoxImplIOSBridge::setVisible(bool visible) {
    if (_textInput)
        _textInput->setHidden(!visible);
}

std::string UIEditBoxImplIOSBridge::getDefaultFontName() const {
    return _textInput ? _textInput->font().family : std::string();
}

// The control is replaced only when its kind has to change: going from mode 1 to mode 3 keeps it
// and switches the keyboard, while going to mode 0 builds a text view. The keyboard type is set
// last because setTextInput does not carry it over.
void UIEditBoxImplIOSBridge::setInputMode(int inputMode) {
    if (inputMode == 0) {
        if (!isMultiLine())
            createMultiLineTextField();
    } else if (isMultiLine() || !_textInput) {
        createSingleLineTextField();
    }
    if (_textInput)
        _textInput->setKeyboardType(static_cast<host::KeyboardType>(keyboardTypeForInputMode(inputMode)));
}

void UIEditBoxImplIOSBridge::setInputFlag(int inputFlag) {
    // Remembered even without a control, so that setTextInput can apply it to the next one. An
    // unknown flag is remembered too but changes nothing on the control.
    _dataInputMode = inputFlag;
    if (!_textInput)
        return;
    switch (inputFlag) {
    case 0:
        _textInput->setSecureTextEntry(true);
        break;
    case 1:
        _textInput->setAutocorrectionType(host::AutocorrectionType::No);
        break;
    case 2:
        _textInput->setAutocapitalizationType(host::AutocapitalizationType::Words);
        break;
    case 3:
        _textInput->setAutocapitalizationType(host::AutocapitalizationType::Sentences);
        break;
    case 4:
        _textInput->setAutocapitalizationType(host::AutocapitalizationType::AllCharacters);
        break;
    case 5:
        _textInput->setAutocapitalizationType(host::AutocapitalizationType::None);
        break;
    default:
        break;
    }
}

void UIEditBoxImplIOSBridge::setReturnType(int returnType) {
    _keyboardReturnType = returnType;
    if (_textInput)
        _textInput->setReturnKeyType(static_cast<host::ReturnKeyType>(returnKeyTypeFor(returnType)));
}

void UIEditBoxImplIOSBridge::updateFrame(const Rect& rect) {
    if (_textInput)
        _textInput->setFrame(toHost(rect));
}

void UIEditBoxImplIOSBridge::openKeyboard() {
    if (!_textInput)
        return;
    // The control joins the view before it asks for focus, as UIKit grants first responder status
    // only to views inside a window.
    if (EAGLView* view = currentEAGLView())
        view->addOverlayView(_textInput);
    _textInput->becomeFirstResponder();
}

void UIEditBoxImplIOSBridge::closeKeyboard() {
    if (!_textInput)
        return;
    // The local copy keeps this control alive and in hand: giving up focus can run the edit box's
    // end-of-editing handler, which may replace _textInput before the overlay is removed.
    std::shared_ptr<host::TextEditor> control = _textInput;
    control->resignFirstResponder();
    if (EAGLView* view = currentEAGLView())
        view->removeOverlayView(control.get());
}

void UIEditBoxImplIOSBridge::doAnimationWhenKeyboardMoveWithDuration(float duration, float distance) {
    if (TextInputBridge* bridge = currentTextInputBridge())
        bridge->doAnimationWhenKeyboardMoveWithDuration(duration, distance);
}

bool UIEditBoxImplIOSBridge::shouldBeginEditing(host::TextEditor& editor) {
    (void)editor;
    // Set before the edit box is notified, so a handler that asks isEditState already sees true;
    // shouldEndEditing clears it in the same order.
    _editState = true;
    TextInputBridge* bridge = currentTextInputBridge();
    if (bridge && bridge->isKeyboardShown()) {
        // The keyboard is up for another control: its will-show is heard again on the next
        // turn, so this box moves the view for itself.
        ScheduledWork::performOnMain([] {
            if (TextInputBridge* again = currentTextInputBridge())
                again->doAnimationWhenAnotherEditBeClicked();
        });
    }
    _editBox->notifyEditingBegan();
    return true;
}

bool UIEditBoxImplIOSBridge::shouldChangeText(host::TextEditor& editor, host::TextRange range,
                                              const std::string& replacement) {
    // Judges the edit against the text as it stands before the change; didChange checks the length
    // again once the text has changed.
    return EditBoxText::allowsChange(editor.text(), range.location, range.length, replacement,
                                     _editBox->getMaxLength());
}

void UIEditBoxImplIOSBridge::didChange(host::TextEditor& editor) {
    // Marked text is an input method's unfinished composition. It is neither cut nor reported
    // until it is committed, as cutting it would break the composition.
    if (!editor.markedText().empty())
        return;
    const int maxLength = _editBox->getMaxLength();
    const std::string cut = EditBoxText::cutToMaxLength(editor.text(), maxLength);
    // The text is written back only when the cut changed its size, so an ordinary keystroke leaves
    // the control alone. The edit box is then told the text after the cut.
    if (cut.size() != editor.text().size())
        editor.setText(cut);
    _editBox->notifyEditingChanged(editor.text());
}

bool UIEditBoxImplIOSBridge::shouldReturn(host::TextEditor& editor) {
    // Only the control owned now gives up focus; a call from one already replaced is ignored.
    if (&editor == _textInput.get())
        editor.resignFirstResponder();
    return false;
}

bool UIEditBoxImplIOSBridge::shouldEndEditing(host::TextEditor& editor) {
    _editState = false;
    _editBox->notifyEditingEnded(editor.text());
    return true;
}

} // namespace ui
} // namespace gx
