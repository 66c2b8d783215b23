/*
 * Draws the current picture into the view, or over the whole superview in full screen. The setters
 * only store their value and ask for a redraw; the placing is worked out anew in drawContent().
 */
#include "host/video/MovieView.h"

#include <algorithm>

#include "host/ui/Image.h"

namespace host {

void MovieView::setPicture(std::shared_ptr<Image> picture) {
    _picture = std::move(picture);
    setNeedsDisplay();
}

void MovieView::setFullscreen(bool fullscreen) {
    _fullscreen = fullscreen;
    setNeedsDisplay();
}

void MovieView::drawContent(cairo_t* cr, const Rect& bounds) const {
    if (!_picture)
        return;
    Rect area = bounds;
    if (_fullscreen && superview()) {
        // Drawing uses this view's own coordinates, so two opposite corners of the superview are
        // converted into them.
        const Rect whole = superview()->bounds();
        const Point origin = convertFrom(Point{whole.x, whole.y}, superview());
        const Point corner = convertFrom(Point{whole.x + whole.width, whole.y + whole.height}, superview());
        area = Rect(origin.x, origin.y, corner.x - origin.x, corner.y - origin.y);
    }
    const Size size = _picture->size();
    Rect target = area;
    if (contentMode() == ContentMode::ScaleAspectFit && size.width > 0 && size.height > 0) {
        // The smaller ratio makes both sides fit: 1280x720 in 480x320 gives min(0.375, 0.444), so
        // 480x270 with 25 left free above and below.
        const double factor = std::min(area.width / size.width, area.height / size.height);
        const double width = size.width * factor, height = size.height * factor;
        target = Rect(area.midX() - width / 2, area.midY() - height / 2, width, height);
    }
    _picture->draw(cr, target);
}

} // namespace host
