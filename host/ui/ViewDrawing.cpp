/*
 * Draws a view and its subtree at time t, using the animated values rather than the final ones.
 * The context is first moved into the view's bounds space; then come shadow, background, own
 * content, sublayers, subviews and border, each over the one before. Clips are set after the
 * shadow, which lies outside the shape they would cut to.
 */
#include "host/ui/View.h"

#include <cairo.h>

#include <algorithm>

#include "host/ui/BezierPath.h"
#include "host/ui/Shadow.h"
#include "host/ui/ShapeLayer.h"
#include "host/ui/ViewAnimationState.h"

namespace host {

void View::drawContent(cairo_t* cr, const Rect& bounds) const {
    (void)cr;
    (void)bounds;
}

void View::render(cairo_t* cr, double t) const {
    if (_hidden)
        return;
    AnimatedValues v = presentation(t);
    if (v.alpha <= 0.0)
        return;
    const Layer& layer = *_layer;
    cairo_save(cr);
    cairo_matrix_t toParent{v.transform.a, v.transform.b,  v.transform.c,
                            v.transform.d, v.transform.tx, v.transform.ty};
    cairo_translate(cr, v.center.x, v.center.y);
    cairo_transform(cr, &toParent);
    double scale = layer.presentationScale(t);
    if (scale != 1.0)
        cairo_scale(cr, scale, scale);
    const Rect& b = v.bounds;
    // Puts the middle of the bounds on the center, so transform and scale work around it. With
    // center (100, 50), bounds 40 x 20 at the origin and no transform, the top left corner lands
    // at (80, 40).
    cairo_translate(cr, -b.x - b.width / 2, -b.y - b.height / 2);

    // Drawn as one picture and faded as a whole; fading the parts one by one would let overlapped
    // ones show through.
    bool group = v.alpha < 1.0;
    if (group)
        cairo_push_group(cr);

    BezierPath shape = BezierPath::roundedRect(b, layer.cornerRadius());
    if (layer.shadowOpacity() > 0 && layer.shadowColor().a > 0 && !layer.masksToBounds()) {
        Color c = layer.shadowColor();
        Shadow::paint(cr, shape, b, c.withAlpha(c.a * layer.shadowOpacity()), layer.shadowRadius(),
                      layer.shadowOffset());
    }

    // Ends the clips before the group is painted back.
    cairo_save(cr);
    if (const auto& mask = layer.mask()) {
        Rect f = mask->frame();
        cairo_save(cr);
        cairo_translate(cr, f.x, f.y); // the mask's frame is in the bounds space
        mask->path().apply(cr);
        cairo_restore(cr); // the path stays, in the space it was made in
        cairo_clip(cr);
    }
    if (layer.masksToBounds()) {
        shape.apply(cr);
        cairo_clip(cr);
    }
    if (v.background.a > 0) {
        shape.apply(cr);
        cairo_set_source_rgba(cr, v.background.r, v.background.g, v.background.b, v.background.a);
        cairo_fill(cr);
    }
    drawContent(cr, b);
    if (_drawHook) {
        cairo_save(cr);
        _drawHook(cr, b);
        cairo_restore(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, b.x, b.y);
    layer.drawSublayers(cr, t);
    cairo_restore(cr);
    for (const auto& sub : _subviews)
        sub->render(cr, t);
    if (layer.borderWidth() > 0 && layer.borderColor().a > 0) {
        double w = layer.borderWidth();
        // A stroke lies half on each side of its path, so the path moves in by w / 2: width 4 and
        // radius 10 give an inset of 2 and a radius of 8.
        Rect inner(b.x + w / 2, b.y + w / 2, b.width - w, b.height - w);
        BezierPath::roundedRect(inner, std::max(0.0, layer.cornerRadius() - w / 2)).apply(cr);
        Color c = layer.borderColor();
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_set_line_width(cr, w);
        cairo_stroke(cr);
    }
    cairo_restore(cr);

    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, v.alpha);
    }
    cairo_restore(cr);
}

} // namespace host
