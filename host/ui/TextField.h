#pragma once

#include "host/ui/TextEditor.h"

namespace host {

// A single-line text control: the text (or the placeholder) centred vertically in the
// inset bounds and aligned across them; the return key is offered to the delegate as a change
// and then as a return, and never enters the text. While editing, text wider than the field slides to keep
// the caret in view.
class TextField : public TextEditor {
public:
    using TextEditor::TextEditor;

    Size intrinsicContentSize() const override;
    const char* className() const override { return "TextField"; }

protected:
    bool takesLineBreaks() const override { return false; }
    void drawContent(cairo_t* cr, const Rect& bounds) const override;
};

} // namespace host
