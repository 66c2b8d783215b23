/*
 * Draws the same sublayers several times by adding up a transform and shifting time back; each
 * setter notes the change.
 */
#include "host/ui/ReplicatorLayer.h"

#include <cairo.h>

#include <algorithm>

#include "host/ui/ChangeCounter.h"

namespace host {

void ReplicatorLayer::setInstanceCount(int count) {
    // A negative count becomes 0, which draws nothing.
    _instanceCount = std::max(0, count);
    ChangeCounter::note();
}
void ReplicatorLayer::setInstanceTransform(AffineTransform transform) {
    _instanceTransform = transform;
    ChangeCounter::note();
}
void ReplicatorLayer::setInstanceDelay(double delay) {
    _instanceDelay = delay;
    ChangeCounter::note();
}

void ReplicatorLayer::draw(cairo_t* cr, double t) const {
    if (isHidden() || opacity() <= 0.0)
        return;
    cairo_save(cr);
    cairo_translate(cr, frame().x, frame().y);
    AffineTransform accumulated;
    for (int i = 0; i < _instanceCount; ++i) {
        cairo_save(cr);
        cairo_matrix_t m{accumulated.a, accumulated.b,  accumulated.c,
                         accumulated.d, accumulated.tx, accumulated.ty};
        cairo_transform(cr, &m);
        // With a delay of 0.1, the copy at i = 3 is drawn for t - 0.3.
        drawSublayers(cr, t - i * _instanceDelay);
        cairo_restore(cr);
        // With a move of 10 points right, the first three copies land at 0, 10 and 20.
        accumulated = _instanceTransform.concat(accumulated);
    }
    cairo_restore(cr);
}

} // namespace host
