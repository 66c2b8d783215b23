#pragma once

#include <cstdint>
#include <string>

#include "host/text/TextInput.h"
#include "host/ui/Control.h"
#include "host/ui/Font.h"
#include "host/ui/TextEditingDelegate.h"
#include "host/ui/TextInputTraits.h"
#include "host/ui/TextLayout.h"
#include "host/ui/TextRange.h"

namespace host {

class AttributedText;

// What text fields and text views share: the text and its placeholder with their fonts
// (by family name, found through fontconfig) and colours, alignment, secure entry, the
// keyboard traits, an inset, the selection and the composing (marked) text, and the edit
// flow. A control edits while it is the first responder of its kit's text input, so the
// window's keyboard, injected text and marked text reach it; a tap begins editing.
// Secure text is drawn and dumped as bullets and never written to a log.
class TextEditor : public Control, public TextResponder {
public:
    TextEditor();
    explicit TextEditor(Rect frame);
    ~TextEditor() override;

    // Setting the text moves the caret to its end and asks the delegate nothing.
    const std::string& text() const { return _text; }
    void setText(std::string text);
    const std::string& placeholder() const { return _placeholder; }
    void setPlaceholder(std::string placeholder);
    Font font() const { return _font; }
    void setFont(Font font);
    Color textColor() const { return _textColor; }
    void setTextColor(Color color);
    Font placeholderFont() const { return _placeholderFont; }
    void setPlaceholderFont(Font font);
    Color placeholderColor() const { return _placeholderColor; }
    void setPlaceholderColor(Color color);
    TextAlign textAlignment() const { return _alignment; }
    void setTextAlignment(TextAlign alignment);
    // The caret's colour.
    Color tintColor() const { return _tint; }
    void setTintColor(Color color);
    // Space between the bounds and the text.
    EdgeInsets textInset() const { return _inset; }
    void setTextInset(EdgeInsets inset);

    bool isSecureTextEntry() const { return _secure; }
    void setSecureTextEntry(bool secure);
    KeyboardType keyboardType() const { return _keyboard; }
    void setKeyboardType(KeyboardType type) { _keyboard = type; }
    ReturnKeyType returnKeyType() const { return _returnKey; }
    void setReturnKeyType(ReturnKeyType type) { _returnKey = type; }
    AutocorrectionType autocorrectionType() const { return _autocorrection; }
    void setAutocorrectionType(AutocorrectionType type) { _autocorrection = type; }
    AutocapitalizationType autocapitalizationType() const { return _autocapitalization; }
    void setAutocapitalizationType(AutocapitalizationType type) { _autocapitalization = type; }
    // With this on, the return key does nothing while the text is empty.
    bool enablesReturnKeyAutomatically() const { return _returnNeedsText; }
    void setEnablesReturnKeyAutomatically(bool on) { _returnNeedsText = on; }
    bool isReturnKeyEnabled() const { return !_returnNeedsText || !_text.empty(); }

    // Not owned; must outlive its time as the delegate.
    TextEditingDelegate* delegate() const { return _delegate; }
    void setDelegate(TextEditingDelegate* delegate) { _delegate = delegate; }

    // In UTF-16 units of the text; clamped to it.
    TextRange selectedRange() const { return _selection; }
    void setSelectedRange(TextRange range);
    // Where the composing text sits in the shown text, or location kNotFound when none.
    TextRange markedRange() const;
    const std::string& markedText() const { return _marked; }

    // Editing starts when the delegate agrees and the kit has a text input; a control that
    // edits elsewhere is asked to end first. Ending commits the composing text. The control
    // lives across its delegate's calls; one asked to begin or end again from inside them
    // (a return key that opens the next field) leaves it to the begin or end under way.
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    bool isEditing() const { return isFirstResponder(); }
    // Ends the editing of whichever control under root edits; false when it refuses.
    static bool endEditing(View& root);

    // The keyboard's side.
    void insertText(const char* utf8, std::size_t length) override;
    void deleteBackward() override;
    void markedTextChanged(const std::string& utf8) override;

    void touchesEnded(const std::vector<Touch>& touches) override;
    std::string displayedText() const override;

protected:
    virtual bool canBecomeFirstResponder() const { return isEnabled(); }
    // After every change of the text, by the keyboard or by setText.
    virtual void textDidChange() {}
    // A text view takes line breaks; a text field answers the return key instead.
    virtual bool takesLineBreaks() const = 0;
    // The text as shown: the composing text at the caret, secure text as bullets, the
    // composing text underlined. caret gets the caret's UTF-16 index in it.
    AttributedText shownText(std::size_t* caret) const;
    bool showsPlaceholder() const { return _text.empty() && _marked.empty() && !_placeholder.empty(); }
    Rect textRect(const Rect& bounds) const;
    void drawCaret(cairo_t* cr, const Rect& caret) const;
    // Counts the changes to what the control shows (text, composing text, selection, fonts,
    // colours, alignment, inset, secure entry), so a subclass knows when a layout it kept is stale.
    std::uint64_t contentRevision() const { return _revision; }
    // Replaces a range of the text when the delegate agrees; the caret goes after it.
    bool replace(TextRange range, const std::string& replacement);

private:
    void changed();
    TextInput* input() const;
    bool finishEditing(bool hideKeyboard);

    std::string _text;
    std::string _placeholder;
    std::string _marked;
    Font _font = Font::system(17.0);
    Font _placeholderFont = Font::system(17.0);
    Color _textColor = Color::black();
    Color _placeholderColor = Color::grey(0.7);
    Color _tint = Color::rgb(0, 122, 255);
    TextAlign _alignment = TextAlign::Left;
    EdgeInsets _inset;
    bool _secure = false;
    KeyboardType _keyboard = KeyboardType::Default;
    ReturnKeyType _returnKey = ReturnKeyType::Default;
    AutocorrectionType _autocorrection = AutocorrectionType::Default;
    AutocapitalizationType _autocapitalization = AutocapitalizationType::Sentences;
    bool _returnNeedsText = false;
    TextEditingDelegate* _delegate = nullptr;
    TextRange _selection;
    TextInput* _editingInput = nullptr;
    // The begin or end under way, while its delegate calls run; what was asked of the end
    // meanwhile.
    bool _beginning = false;
    bool _ending = false;
    bool _endAskedAgain = false;
    bool _endHidesKeyboard = false;
    std::uint64_t _revision = 0;
};

} // namespace host
