/*
 * Measures the text at one width while the label stays a single line high; setFrame, the font and
 * `w` all feed setText, so they are set before it.
 */
#include "sdk/ui/PyxShowLabel.h"

#include "host/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sdk {

void PyxShowLabel::setFrame(host::Rect frame) {
    host::Label::setFrame(frame);
    _x = frame.x;
    _y = frame.y;
    _width = frame.width;
    setNumberOfLines(0);
}

void PyxShowLabel::setText(std::string text) {
    host::Label::setText(std::move(text));
    const double line = host::TextLayout::lineHeight(font());
    host::Label::setFrame(host::Rect(_x, _y, _width, line));
    // Width 0 still wraps (below 0 would mean one unlimited line).
    const double height =
        host::TextLayout::heightForWidth(host::AttributedText(this->text()), font(), std::max(0.0, _w));
    _maxHeight = int(std::ceil(height));
    // With 19.2 high lines, three need 57.6, kept as 58, and 58 / 19.2 truncates to 3.
    _rows = line > 0 ? int(_maxHeight / line) : 0;
}

} // namespace sdk
