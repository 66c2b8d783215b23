#include "host/ui/TextView.h"

#include <cairo.h>

#include <algorithm>

namespace host {

void TextView::setEditable(bool editable) {
    _editable = editable;
    if (!editable)
        resignFirstResponder();
}

std::optional<AttributedText> TextView::attributedText() const {
    if (_attributed && _attributed->text() == text())
        return _attributed;
    return AttributedText(text());
}

void TextView::setAttributedText(AttributedText text) {
    std::string plain = text.text();
    _attributed = std::move(text);
    setText(std::move(plain));
}

AttributedText TextView::content(std::size_t* caret) const {
    if (_attributed && _attributed->text() == text() && markedText().empty() && !isSecureTextEntry()) {
        if (caret)
            *caret = selectedRange().location;
        return *_attributed;
    }
    return shownText(caret);
}

Size TextView::usedTextSize() const {
    TextStyle style;
    style.font = font();
    style.numberOfLines = 0;
    const Rect rect = textRect(bounds());
    const Size size = TextLayout(content(nullptr), style, rect.width).size();
    return {size.width, std::max(size.height, TextLayout::lineHeight(font()))};
}

void TextView::scrollRangeToVisible(TextRange range) {
    TextStyle style;
    style.font = font();
    style.numberOfLines = 0;
    const Rect rect = textRect(bounds());
    const TextLayout layout(content(nullptr), style, rect.width);
    const Rect first = layout.caretRect(range.location), last = layout.caretRect(range.end());
    if (last.maxY() > _offset + rect.height)
        _offset = last.maxY() - rect.height;
    if (first.y < _offset)
        _offset = first.y;
    _offset = std::max(0.0, std::min(_offset, layout.size().height - rect.height));
    setNeedsDisplay();
}

void TextView::textDidChange() {
    if (_attributed && _attributed->text() != text())
        _attributed.reset();
    if (isFirstResponder())
        scrollRangeToVisible(selectedRange());
    else
        _offset = std::min(_offset, std::max(0.0, usedTextSize().height - textRect(bounds()).height));
}

void TextView::drawContent(cairo_t* cr, const Rect& bounds) const {
    TextEditor::drawContent(cr, bounds);
    const Rect rect = textRect(bounds);
    TextStyle style;
    style.numberOfLines = 0;
    style.alignment = textAlignment();
    const bool placeholderShown = showsPlaceholder();
    std::size_t caret = 0;
    style.font = placeholderShown ? placeholderFont() : font();
    style.color = placeholderShown ? placeholderColor() : textColor();
    const TextLayout layout(placeholderShown ? AttributedText(placeholder()) : content(&caret), style,
                            rect.width);
    cairo_save(cr);
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    cairo_clip(cr);
    const double y = rect.y - (placeholderShown ? 0.0 : _offset);
    layout.draw(cr, rect.x, y);
    if (isFirstResponder()) {
        Rect caretRect = layout.caretRect(placeholderShown ? 0 : caret);
        caretRect.x += rect.x;
        caretRect.y += y;
        drawCaret(cr, caretRect);
    }
    cairo_restore(cr);
}

} // namespace host
