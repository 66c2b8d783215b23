/*
 * Routes keyboard text to one responder at a time, keeps composing text until it is committed, and
 * announces the simulated keyboard through the notification center. Having a responder is the same
 * state as the keyboard being up, so there is no separate flag.
 */
#include "host/text/TextInput.h"
#include "host/text/Utf8.h"

#include <cmath>

#include "host/app/NotificationCenter.h"

namespace host {

// Only a reference is kept, so the center must outlive this object.
TextInput::TextInput(NotificationCenter& center) : _center(center) {}

bool TextInput::becomeFirstResponder(TextResponder* responder) {
    if (!responder)
        return false;
    if (responder == _responder)
        return true;
    bool wasShown = _responder != nullptr;
    // Runs before the switch so that the old responder, not the new one, is told its marked text
    // is gone.
    dropMarkedText();
    _responder = responder;
    if (!wasShown)
        postKeyboard(true);
    return true;
}

bool TextInput::resignFirstResponder(TextResponder* responder) {
    if (!responder || responder != _responder)
        return false;
    dropMarkedText();
    // Cleared before posting, so an observer that asks isKeyboardShown already gets false.
    _responder = nullptr;
    postKeyboard(false);
    return true;
}

void TextInput::setViewSize(double width, double height) {
    // A zero, negative or NaN size leaves the last usable one in place.
    if (width > 0.0 && height > 0.0) {
        _viewWidth = width;
        _viewHeight = height;
    }
}

void TextInput::insertText(const std::string& utf8) {
    dropMarkedText();
    if (_responder && !utf8.empty())
        _responder->insertText(utf8.data(), utf8.size());
}

void TextInput::deleteBackward() {
    dropMarkedText();
    if (_responder)
        _responder->deleteBackward();
}

void TextInput::setMarkedText(const std::string& utf8) {
    if (utf8 == _markedText)
        return;
    _markedText = utf8;
    if (_responder)
        _responder->markedTextChanged(_markedText);
}

void TextInput::dropMarkedText() {
    if (_markedText.empty())
        return;
    _markedText.clear();
    if (_responder)
        _responder->markedTextChanged(_markedText);
}

void TextInput::unmarkText() {
    if (_markedText.empty())
        return;
    // Copied because dropMarkedText empties the original. The responder hears that the marked text
    // is gone before it receives the same text as an insertion.
    std::string text = _markedText;
    dropMarkedText();
    if (_responder)
        _responder->insertText(text.data(), text.size());
}

void TextInput::typeCharacter(std::uint32_t codepoint) {
    std::string text;
    if (appendUtf8(text, codepoint))
        insertText(text);
}

void TextInput::postKeyboard(bool show) {
    // With the default 960 by 640 view the keyboard is 256 high: shown at y 384, hidden at y 640,
    // just below the bottom edge.
    const double height = std::round(_viewHeight * kKeyboardHeightShare);
    const Rect hidden{0.0, _viewHeight, _viewWidth, height};
    const Rect shown{0.0, _viewHeight - height, _viewWidth, height};
    Notification n;
    n.userInfo[kKeyboardFrameBeginKey] = show ? hidden : shown;
    n.userInfo[kKeyboardFrameEndKey] = show ? shown : hidden;
    n.userInfo[kKeyboardDurationKey] = kKeyboardDuration;
    // The simulated keyboard does not animate: "did" follows "will" at once.
    n.name = show ? kKeyboardWillShowNotification : kKeyboardWillHideNotification;
    _center.post(n);
    n.name = show ? kKeyboardDidShowNotification : kKeyboardDidHideNotification;
    _center.post(n);
}

} // namespace host
