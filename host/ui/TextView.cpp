/*
 * Wraps, scrolls and paints multi-line text. Drawing, measuring and scrolling ask laidOut for one
 * cached layout, with unitsTo turning a scroll position into how much text it must hold. The cache
 * is rebuilt when the content revision or the inset width changes, or when more text is needed.
 * Attributes sit beside the editor's plain text and count only while both strings are equal.
 */
#include "host/ui/TextView.h"

#include "host/ui/Utf16.h"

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
    // Stored before setText, so code reached by the text change already finds the new attributes.
    // The plain copy comes first because the move leaves text unspecified.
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

std::size_t TextView::unitsTo(double bottom) const {
    const Rect rect = textRect(bounds());
    return TextLayout::unitsToFill(rect.width, std::max(0.0, bottom) + rect.height, font());
}

const TextLayout& TextView::laidOut(std::size_t units) const {
    const double width = textRect(bounds()).width;
    // Without this cap, a cut layout of 4096 units could not satisfy a larger request and would be
    // rebuilt on each such call.
    units = std::min(units, TextLayout::kMaxLaidOutUnits);
    // The reference handed back points into this cache, so it lasts only until a later call
    // rebuilds the layout.
    Laid& laid = _laid;
    // A layout already holding the whole text, or as much as asked, serves as it is.
    const bool enough = laid.layout && (!laid.layout->isCut() || laid.units >= units);
    if (enough && laid.revision == contentRevision() && laid.width == width)
        return *laid.layout;
    // Growing, it at least doubles, so a view scrolled down a long text lays it out a few times.
    if (laid.layout && laid.revision == contentRevision() && laid.width == width)
        units = std::min(std::max(units, laid.units * 2), TextLayout::kMaxLaidOutUnits);
    const bool placeholderShown = showsPlaceholder();
    TextStyle style;
    style.numberOfLines = 0;
    style.alignment = textAlignment();
    style.font = placeholderShown ? placeholderFont() : font();
    style.color = placeholderShown ? placeholderColor() : textColor();
    laid.caret = 0;
    if (placeholderShown) {
        laid.layout = std::make_unique<TextLayout>(AttributedText(placeholder()), style, width, units);
    } else if (!_attributed && markedText().empty() && !isSecureTextEntry()) {
        // Plain text is cut before it is copied: a megabyte is never copied or counted whole.
        laid.caret = selectedRange().location;
        // When 1000 units are asked of a longer text of one-unit characters, 1001 are passed, so
        // the layout still sees more than its limit and reports itself cut.
        laid.layout = std::make_unique<TextLayout>(
            AttributedText(text().substr(0, Utf16::byteOffset(text(), units + 1))), style, width, units);
    } else {
        laid.layout = std::make_unique<TextLayout>(content(&laid.caret), style, width, units);
    }
    laid.revision = contentRevision();
    laid.width = width;
    laid.units = units;
    return *laid.layout;
}

Size TextView::usedTextSize() const {
    const Size size = laidOut(unitsTo(_offset)).size();
    if (showsPlaceholder())
        return {0.0, TextLayout::lineHeight(font())};
    return {size.width, std::max(size.height, TextLayout::lineHeight(font()))};
}

void TextView::scrollRangeToVisible(TextRange range) {
    const Rect rect = textRect(bounds());
    const TextLayout& layout = laidOut(std::max(unitsTo(_offset), range.end() + unitsTo(0)));
    const Rect first = layout.caretRect(range.location), last = layout.caretRect(range.end());
    // Bottom first, then top, so the start wins when the range is taller than the view. In a view
    // 100 high at offset 0, a range from y 150 to 300 gives 200 here, then 150 below.
    if (last.maxY() > _offset + rect.height)
        _offset = last.maxY() - rect.height;
    if (first.y < _offset)
        _offset = first.y;
    // A layout shorter than the view makes the upper limit negative; the outer max turns that into
    // 0.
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
    const bool placeholderShown = showsPlaceholder();
    const TextLayout& layout = laidOut(unitsTo(_offset));
    cairo_save(cr);
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    cairo_clip(cr);
    const double y = rect.y - (placeholderShown ? 0.0 : _offset);
    layout.draw(cr, rect.x, y);
    if (isFirstResponder()) {
        // _laid.caret belongs to the layout fetched above, so it is read only after laidOut has
        // run.
        Rect caretRect = layout.caretRect(placeholderShown ? 0 : _laid.caret);
        caretRect.x += rect.x;
        caretRect.y += y;
        drawCaret(cr, caretRect);
    }
    cairo_restore(cr);
}

} // namespace host
