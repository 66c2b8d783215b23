#include "host/ui/Label.h"

#include <cmath>

#include "host/ui/ChangeCounter.h"

namespace host {

const std::string& Label::text() const {
    return _attributed ? _attributed->text() : _text;
}

void Label::setText(std::string text) {
    _text = std::move(text);
    _attributed.reset();
    ChangeCounter::note();
}

void Label::setAttributedText(AttributedText text) {
    _attributed = std::move(text);
    ChangeCounter::note();
}

void Label::setFont(Font font) {
    _style.font = font;
    ChangeCounter::note();
}

void Label::setTextColor(Color color) {
    _style.color = color;
    ChangeCounter::note();
}

void Label::setTextAlignment(TextAlign alignment) {
    _style.alignment = alignment;
    ChangeCounter::note();
}

void Label::setNumberOfLines(int lines) {
    _style.numberOfLines = lines < 0 ? 0 : lines;
    ChangeCounter::note();
}

AttributedText Label::content() const {
    return _attributed ? *_attributed : AttributedText(_text);
}

Size Label::sizeThatFits(Size size) const {
    AttributedText text = content();
    if (text.text().empty())
        return {0, 0};
    double width = size.width > 0 && _style.numberOfLines != 1 ? size.width : -1.0;
    TextLayout layout(text, _style, width);
    Size s = layout.size();
    // Whole points, as the phone rounds label sizes up.
    return {std::ceil(s.width), std::ceil(s.height)};
}

Size Label::intrinsicContentSize() const {
    return sizeThatFits({_preferredWidth > 0 ? _preferredWidth : 0.0, 0.0});
}

void Label::drawContent(cairo_t* cr, const Rect& bounds) const {
    AttributedText text = content();
    if (text.text().empty())
        return;
    TextLayout layout(text, _style, bounds.width);
    Size s = layout.size();
    double y = bounds.y + (bounds.height - s.height) / 2.0;
    layout.draw(cr, bounds.x, y);
}

} // namespace host
