#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "host/ui/AttributedText.h"
#include "host/ui/TextEditor.h"

namespace host {

// A multi-line text control: the text wraps at the inset width from the top, line breaks
// are text (the return key goes through should-change as "\n"), and the text scrolls
// vertically to keep the caret or a range in view. Not editable, it only shows its text.
// With a placeholder, the placeholder shows while the text is empty. The text is laid out
// once per change and only as far as the view scrolls to, a screen ahead (at most
// `TextLayout::kMaxLaidOutUnits`; an ellipsis stands for the rest).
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
    // The layout the view last drew or measured with (null before one).
    const TextLayout* drawnLayout() const { return _laid.layout.get(); }

    const char* className() const override { return "TextView"; }

protected:
    bool canBecomeFirstResponder() const override {
        return _editable && TextEditor::canBecomeFirstResponder();
    }
    bool takesLineBreaks() const override { return true; }
    void textDidChange() override;
    void drawContent(cairo_t* cr, const Rect& bounds) const override;

private:
    struct Laid {
        std::unique_ptr<TextLayout> layout;
        std::uint64_t revision = 0;
        double width = 0.0;
        std::size_t units = 0;
        std::size_t caret = 0;
    };

    AttributedText content(std::size_t* caret) const;
    // The text (or the placeholder) laid out at the inset width, at least `units` of it.
    const TextLayout& laidOut(std::size_t units) const;
    // The units that fill the view down to `bottom` (of the text) and a screen more.
    std::size_t unitsTo(double bottom) const;

    bool _editable = true;
    std::optional<AttributedText> _attributed;
    double _offset = 0.0;
    mutable Laid _laid;
};

} // namespace host
