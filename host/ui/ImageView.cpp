/*
 * Holds an image and a tint, notes a change whenever either is set, and works out from the content
 * mode the rectangle that Image::draw fills.
 */
#include "host/ui/ImageView.h"

#include <algorithm>

#include "host/ui/ChangeCounter.h"

namespace host {

void ImageView::setImage(std::shared_ptr<Image> image) {
    _image = std::move(image);
    ChangeCounter::note();
}

void ImageView::setTintColor(Color tint) {
    _tint = tint;
    ChangeCounter::note();
}

// In points; both sides are -1 when there is no image.
Size ImageView::intrinsicContentSize() const {
    return _image ? _image->size() : Size{-1.0, -1.0};
}

void ImageView::drawContent(cairo_t* cr, const Rect& bounds) const {
    if (!_image)
        return;
    Size s = _image->size();
    Rect target = bounds;
    // Resizable images skip the content mode and fill the bounds, as do those with an empty side.
    if (s.width > 0 && s.height > 0 && !_image->isResizable()) {
        double fx = bounds.width / s.width, fy = bounds.height / s.height;
        double f = 1.0;
        switch (contentMode()) {
        case ContentMode::ScaleToFill:
            // A negative factor leaves the target at the full bounds, stretching each axis on its
            // own.
            f = -1.0;
            break;
        case ContentMode::ScaleAspectFit:
            f = std::min(fx, fy);
            break;
        case ContentMode::ScaleAspectFill:
            f = std::max(fx, fy);
            break;
        case ContentMode::Center:
            f = 1.0;
            break;
        }
        if (f > 0) {
            double w = s.width * f, h = s.height * f;
            // Centred on the bounds. A 100 by 50 image in 200 by 200 gets factor 2 for fit (200 by
            // 100) and 4 for fill (400 by 200), which reaches past the bounds by 100 on the left
            // and right.
            target = Rect(bounds.midX() - w / 2, bounds.midY() - h / 2, w, h);
        }
    }
    _image->draw(cr, target, _tint);
}

} // namespace host
