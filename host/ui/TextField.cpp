/*
 * Measures and draws a one-line text field. Drawing gets the text and caret index from the base
 * class, lays them out as one unwrapped line and aligns that line by hand, so the caret must be
 * shifted by the same x and y as the text.
 */
#include "host/ui/TextField.h"

#include "host/ui/AttributedText.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace host {

// The height comes from the font alone, so typing changes only the width.
Size TextField::intrinsicContentSize() const {
    const EdgeInsets in = textInset();
    const Size measured = TextLayout::measure(text().empty() ? placeholder() : displayedText(), font());
    return {measured.width + in.left + in.right, TextLayout::lineHeight(font()) + in.top + in.bottom};
}

void TextField::drawContent(cairo_t* cr, const Rect& bounds) const {
    TextEditor::drawContent(cr, bounds);
    const Rect rect = textRect(bounds);
    TextStyle style;
    style.alignment = TextAlign::Left;
    std::size_t caret = 0;
    const bool placeholderShown = showsPlaceholder();
    if (placeholderShown) {
        style.font = placeholderFont();
        style.color = placeholderColor();
    } else {
        style.font = font();
        style.color = textColor();
    }
    const TextLayout layout(placeholderShown ? AttributedText(placeholder()) : shownText(&caret), style,
                            -1.0);
    const Size size = layout.size();
    double x = rect.x;
    if (textAlignment() == TextAlign::Center)
        x += (rect.width - size.width) / 2.0;
    else if (textAlignment() == TextAlign::Right)
        x += rect.width - size.width;
    const double y = rect.y + std::ceil(std::max(rect.height - size.height, 0.0) * 0.5);
    Rect caretRect = layout.caretRect(placeholderShown ? 0 : caret);
    // With the rect from 10 to 110 and the caret at 150, x becomes 110 - 2 - 150 = -42 and the
    // 2-wide caret ends at 110. A caret at 30 leaves x at 10, whatever the alignment.
    if (isFirstResponder() && !placeholderShown && size.width > rect.width) {
        // Keep the caret inside: slide the line left as far as the caret needs.
        x = std::min(rect.x, rect.maxX() - 2.0 - caretRect.x);
    }
    cairo_save(cr);
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    cairo_clip(cr);
    layout.draw(cr, x, y);
    if (isFirstResponder()) {
        caretRect.x += x;
        caretRect.y += y;
        drawCaret(cr, caretRect);
    }
    cairo_restore(cr);
}

} // namespace host
