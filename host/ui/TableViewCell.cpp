/*
 * Tells a tap from a drag and reports it to the table above, and paints the selected background. A
 * touch starts as a possible tap, loses that state for good once it strays too far, and on its end
 * is passed to the nearest TableView among the superviews. The cell does not select itself: the
 * table calls setSelected.
 */
#include "host/ui/TableViewCell.h"

#include "host/ui/TableView.h"

#include <cairo.h>

#include <cmath>

namespace host {
namespace {
constexpr double kTapSlop = 10.0;
}

TableViewCell::TableViewCell(std::string reuseIdentifier)
    : _reuseIdentifier(std::move(reuseIdentifier)), _content(std::make_shared<View>()) {
    addSubview(_content);
}

void TableViewCell::setSelected(bool selected) {
    // The table sets this on every cell it places or recycles, so an unchanged value costs no
    // redraw.
    if (_selected == selected)
        return;
    _selected = selected;
    setNeedsDisplay();
}

double TableViewCell::fittingHeight(double width) {
    if (_fittingHeight)
        return _fittingHeight(*this, width);
    return sizeThatFits({width, 0}).height;
}

void TableViewCell::layoutSubviews() {
    _content->setFrame(bounds());
    View::layoutSubviews();
}

void TableViewCell::drawContent(cairo_t* cr, const Rect& bounds) const {
    View::drawContent(cr, bounds);
    if (!_selected || _selectionStyle == SelectionStyle::None)
        return;
    cairo_save(cr);
    cairo_set_source_rgba(cr, 0.85, 0.85, 0.85, 1.0);
    cairo_rectangle(cr, bounds.x, bounds.y, bounds.width, bounds.height);
    cairo_fill(cr);
    cairo_restore(cr);
}

void TableViewCell::touchesBegan(const std::vector<Touch>& touches) {
    _touchStart = touches.front().location;
    _tapping = true;
}

void TableViewCell::touchesMoved(const std::vector<Touch>& touches) {
    const Point p = touches.front().location;
    // Measured in a straight line from the start: a move of 6 by 8 is exactly 10 and still a tap,
    // 8 by 8 is about 11.3 and is not. Moving back does not restore the tap.
    if (std::hypot(p.x - _touchStart.x, p.y - _touchStart.y) > kTapSlop)
        _tapping = false;
}

void TableViewCell::touchesEnded(const std::vector<Touch>& touches) {
    // The final position is checked too, as it may differ from the last move.
    touchesMoved(touches);
    if (!_tapping)
        return;
    _tapping = false;
    for (View* v = superview(); v; v = v->superview())
        if (auto* table = dynamic_cast<TableView*>(v)) {
            table->cellTapped(*this);
            return;
        }
}

void TableViewCell::touchesCancelled(const std::vector<Touch>& touches) {
    (void)touches;
    _tapping = false;
}

} // namespace host
