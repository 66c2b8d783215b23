#pragma once

#include <optional>

#include "host/ui/AttributedText.h"
#include "host/ui/TextEditor.h"

namespace host {

// A multi-line text control: the text wraps at the inset width from the top, line breaks
// are text (the return key goes through should-change as "\n"), and the text scrolls
// vertically to keep the caret or a range in view. Not editable, it only shows its text.
// With a placeholder, the placeholder shows while the text is empty.
class TextView : public TextEditor {
public:
    using TextEditor::TextEditor;

    bool isEditable() const { return _editable; }
    void setEditable(bool editable);
    // Attributed text sets the text; its attributes are drawn until the text is edited.
    std::optional<AttributedText> attributedText() const;
    void setAttributedText(AttributedText text);

    // The size of the laid-out text (one line's height when empty) at the inset width.
    Size usedTextSize() const;
    // The vertical scroll of the text within the inset bounds.
    double contentOffset() const { return _offset; }
    void scrollRangeToVisible(TextRange range);

    const char* className() const override { return "TextView"; }

protected:
    bool canBecomeFirstResponder() const override {
        return _editable && TextEditor::canBecomeFirstResponder();
    }
    bool takesLineBreaks() const override { return true; }
    void textDidChange() override;
    void drawContent(cairo_t* cr, const Rect& bounds) const override;

private:
    AttributedText content(std::size_t* caret) const;

    bool _editable = true;
    std::optional<AttributedText> _attributed;
    double _offset = 0.0;
};

} // namespace host
