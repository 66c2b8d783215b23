/*
 * Puts typed text through the insertion rules before TextFieldTTF sees it, and records keyboard
 * activity as flags. From onEnter on, the field is its own delegate, so the onTextField callbacks
 * arrive here and pass to the matching query methods, which raise the flags and answer whether to
 * refuse the action.
 */
#include "ui/UIGXTextField.h"

#include <cstring>
#include <new>

#include "ui/TextFieldInsertRules.h"

namespace gx {
namespace ui {

UIGXTextField* UIGXTextField::create(const std::string& placeholder, const std::string& fontName,
                                     float fontSize) {
    auto* field = new (std::nothrow) UIGXTextField();
    // Deleting null is harmless, so a failed allocation and a failed init share this branch.
    if (!field || !field->initWithPlaceHolder("", fontName, fontSize)) {
        delete field;
        return nullptr;
    }
    field->autorelease();
    if (!placeholder.empty())
        field->setPlaceHolder(placeholder);
    return field;
}

UIGXTextField::UIGXTextField() = default;

UIGXTextField::~UIGXTextField() = default;

void UIGXTextField::onEnter() {
    TextFieldTTF::onEnter();
    setDelegate(this);
}

void UIGXTextField::insertText(const char* text, std::size_t length) {
    const TextFieldInsertRules::Insertion insertion =
        TextFieldInsertRules::insert(getString(), text, length, _maxLengthEnabled, _maxLength);
    // A full field stops here, before the base class and therefore before onInsertQuery, so no
    // insert flag is raised. A password field still has its mask drawn again.
    if (insertion.dropped) {
        if (isSecureTextEntry())
            setPasswordText(getString());
        return;
    }
    TextFieldTTF::insertText(insertion.text.data(), insertion.text.size());
}

void UIGXTextField::setPasswordText(const std::string& text) {
    // The qualified call hands the mask straight to the label, past any override of setString in
    // the text field classes.
    Label::setString(TextFieldInsertRules::mask(text, getPasswordTextStyle(), _maxLengthEnabled, _maxLength));
}

bool UIGXTextField::onAttachQuery() {
    _attachWithIME = true;
    return false;
}

bool UIGXTextField::onDetachQuery() {
    _detachWithIME = true;
    return false;
}

bool UIGXTextField::onInsertQuery(const char* text, std::size_t length) {
    // A lone line feed ends the typing, so it raises no insert flag and is let through even when
    // the field is full.
    if (length == 1 && std::strncmp(text, "\n", 1) == 0)
        return false;
    _insertText = true;
    // True refuses the text: with a limit of 5 that happens from 5 characters on.
    return _maxLengthEnabled && getCharCount() >= _maxLength;
}

bool UIGXTextField::onDeleteQuery() {
    _deleteBackward = true;
    return false;
}

bool UIGXTextField::onTextFieldAttachWithIME(TextFieldTTF* /*sender*/) {
    return onAttachQuery();
}

bool UIGXTextField::onTextFieldDetachWithIME(TextFieldTTF* /*sender*/) {
    return onDetachQuery();
}

bool UIGXTextField::onTextFieldInsertText(TextFieldTTF* /*sender*/, const char* text, std::size_t length) {
    return onInsertQuery(text, length);
}

bool UIGXTextField::onTextFieldDeleteBackward(TextFieldTTF* /*sender*/, const char* /*deletedText*/,
                                              std::size_t /*length*/) {
    return onDeleteQuery();
}

} // namespace ui
} // namespace gx
