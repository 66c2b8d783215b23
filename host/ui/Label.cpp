/*
 * Holds a label's text and style and turns them into a `TextLayout` on demand. Each setter ends in
 * `changed()`, which drops both kept layouts; measuring and drawing then go through `laidOut()`,
 * each with a layout of its own. Attributed text, while set, takes precedence over plain text.
 */
#include "host/ui/Label.h"

#include <cmath>

#include "host/ui/ChangeCounter.h"
#include "host/ui/Utf16.h"

namespace host {

const std::string& Label::text() const {
    return _attributed ? _attributed->text() : _text;
}

void Label::setText(std::string text) {
    _text = std::move(text);
    // Without this the old attributed text would still win in `text()` and `content()`.
    _attributed.reset();
    changed();
}

void Label::setAttributedText(AttributedText text) {
    _attributed = std::move(text);
    changed();
}

void Label::setFont(Font font) {
    _style.font = font;
    changed();
}

void Label::setTextColor(Color color) {
    _style.color = color;
    changed();
}

void Label::setTextAlignment(TextAlign alignment) {
    _style.alignment = alignment;
    changed();
}

void Label::setNumberOfLines(int lines) {
    _style.numberOfLines = lines < 0 ? 0 : lines;
    changed();
}

void Label::changed() {
    _drawn.layout.reset();
    _measured.layout.reset();
    ChangeCounter::note();
}

AttributedText Label::content() const {
    return _attributed ? *_attributed : AttributedText(_text);
}

const TextLayout& Label::laidOut(Laid& laid, double width, double height) const {
    // A line limit replaces the height: 2 lines of a 17-point font give 34, whatever the bounds
    // are.
    const double lines = _style.numberOfLines > 0 ? _style.numberOfLines * _style.font.size : height;
    const std::size_t units = TextLayout::unitsToFill(width, lines, _style.font);
    // Heights that need the same number of units share a layout. Text and style are not compared,
    // since `changed()` has already dropped the layout when they differ.
    if (!laid.layout || laid.width != width || laid.units != units) {
        // Plain text is cut before it is copied: a megabyte is never copied or counted whole.
        laid.layout = _attributed ? std::make_unique<TextLayout>(*_attributed, _style, width, units)
                                  : std::make_unique<TextLayout>(
                                        AttributedText(_text.substr(0, Utf16::byteOffset(_text, units + 1))),
                                        _style, width, units);
        laid.width = width;
        laid.units = units;
    }
    return *laid.layout;
}

Size Label::sizeThatFits(Size size) const {
    if (text().empty())
        return {0, 0};
    // A single-line label ignores the offered width and is measured with -1, as is one offered no
    // width.
    double width = size.width > 0 && _style.numberOfLines != 1 ? size.width : -1.0;
    Size s = laidOut(_measured, width, -1.0).size();
    // Whole points, as the phone rounds label sizes up.
    return {std::ceil(s.width), std::ceil(s.height)};
}

Size Label::intrinsicContentSize() const {
    return sizeThatFits({_preferredWidth > 0 ? _preferredWidth : 0.0, 0.0});
}

void Label::drawContent(cairo_t* cr, const Rect& bounds) const {
    if (text().empty())
        return;
    const TextLayout& layout = laidOut(_drawn, bounds.width, bounds.height);
    Size s = layout.size();
    // Text 20 high in bounds 44 high starts 12 down. Text taller than the bounds gets a negative
    // offset and spills evenly above and below, unless it was cut.
    double y = bounds.y + (bounds.height - s.height) / 2.0;
    if (layout.isCut() && s.height > bounds.height)
        y = bounds.y;
    layout.draw(cr, bounds.x, y);
}

} // namespace host
