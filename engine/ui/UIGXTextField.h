#pragma once

#include <cstddef>
#include <string>

#include "2d/TextFieldTTF.h"
#include "base/BindingAnnotations.h"

namespace gx {
namespace ui {

// The drawing and input node of a text field widget: a keyboard text field with a maximum
// length in UTF-8 characters, its own password mask and four pending-event flags that the
// widget turns into events once a frame. It is its own delegate from entering the scene on,
// so nothing raises a flag before that.
class UIGXTextField : public TextFieldTTF, public TextFieldDelegate {
public:
    // Autoreleased; null when the label cannot be made.
    static UIGXTextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);

    UIGXTextField();
    ~UIGXTextField() override;

    void onEnter() override;
    // Cuts the text to the room left and drops a keystroke at the limit before the
    // delegate is asked (TextFieldInsertRules).
    void insertText(const char* text, GX_AT_MOST(text) std::size_t length) override;

    // Delegate answers: true refuses.
    virtual bool onAttachQuery();
    virtual bool onDetachQuery();
    virtual bool onInsertQuery(const char* text, GX_AT_MOST(text) std::size_t length);
    virtual bool onDeleteQuery();
    bool onTextFieldAttachWithIME(TextFieldTTF* sender) override;
    bool onTextFieldDetachWithIME(TextFieldTTF* sender) override;
    bool onTextFieldInsertText(TextFieldTTF* sender, const char* text,
                               GX_AT_MOST(text) std::size_t length) override;
    bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* deletedText,
                                   std::size_t length) override;

    void setMaxLengthEnabled(bool enabled) { _maxLengthEnabled = enabled; }
    bool isMaxLengthEnabled() const { return _maxLengthEnabled; }
    void setMaxLength(int length) { _maxLength = length; }
    int getMaxLength() const { return _maxLength; }
    // The label shows one mask text per character of text, without changing the input text.
    void setPasswordText(const std::string& text);

    void setAttachWithIME(bool pending) { _attachWithIME = pending; }
    bool getAttachWithIME() const { return _attachWithIME; }
    void setDetachWithIME(bool pending) { _detachWithIME = pending; }
    bool getDetachWithIME() const { return _detachWithIME; }
    void setInsertText(bool pending) { _insertText = pending; }
    bool getInsertText() const { return _insertText; }
    void setDeleteBackward(bool pending) { _deleteBackward = pending; }
    bool getDeleteBackward() const { return _deleteBackward; }

    // Attach (detach) the keyboard; the keyboard shows (hides) when the dispatcher agreed.
    void openIME() { attachWithIME(); }
    void closeIME() { detachWithIME(); }

private:
    bool _maxLengthEnabled = false;
    int _maxLength = 0;
    bool _attachWithIME = false;
    bool _detachWithIME = false;
    bool _insertText = false;
    bool _deleteBackward = false;
};

} // namespace ui
} // namespace gx
