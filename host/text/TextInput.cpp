#include "host/text/TextInput.h"
#include "host/text/Utf8.h"

#include <cmath>

#include "host/app/NotificationCenter.h"

namespace host {

TextInput::TextInput(NotificationCenter& center) : center_(center) {}

bool TextInput::becomeFirstResponder(TextResponder* responder) {
    if (!responder)
        return false;
    if (responder == responder_)
        return true;
    bool wasShown = responder_ != nullptr;
    markedText_.clear();
    responder_ = responder;
    if (!wasShown)
        postKeyboard(true);
    return true;
}

bool TextInput::resignFirstResponder(TextResponder* responder) {
    if (!responder || responder != responder_)
        return false;
    markedText_.clear();
    responder_ = nullptr;
    postKeyboard(false);
    return true;
}

void TextInput::setViewSize(double width, double height) {
    if (width > 0.0 && height > 0.0) {
        viewWidth_ = width;
        viewHeight_ = height;
    }
}

void TextInput::insertText(const std::string& utf8) {
    markedText_.clear();
    if (responder_ && !utf8.empty())
        responder_->insertText(utf8.data(), utf8.size());
}

void TextInput::deleteBackward() {
    markedText_.clear();
    if (responder_)
        responder_->deleteBackward();
}

void TextInput::setMarkedText(const std::string& utf8) {
    markedText_ = utf8;
}

void TextInput::unmarkText() {
    if (markedText_.empty())
        return;
    std::string text;
    text.swap(markedText_);
    if (responder_)
        responder_->insertText(text.data(), text.size());
}

void TextInput::typeCharacter(std::uint32_t codepoint) {
    std::string text;
    if (appendUtf8(text, codepoint))
        insertText(text);
}

void TextInput::postKeyboard(bool show) {
    const double height = std::round(viewHeight_ * kKeyboardHeightShare);
    const Rect hidden{0.0, viewHeight_, viewWidth_, height};
    const Rect shown{0.0, viewHeight_ - height, viewWidth_, height};
    Notification n;
    n.userInfo[kKeyboardFrameBeginKey] = show ? hidden : shown;
    n.userInfo[kKeyboardFrameEndKey] = show ? shown : hidden;
    n.userInfo[kKeyboardDurationKey] = kKeyboardDuration;
    // The simulated keyboard does not animate: "did" follows "will" at once.
    n.name = show ? kKeyboardWillShowNotification : kKeyboardWillHideNotification;
    center_.post(n);
    n.name = show ? kKeyboardDidShowNotification : kKeyboardDidHideNotification;
    center_.post(n);
}

} // namespace host
