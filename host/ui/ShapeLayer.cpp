/*
 * Fills a path and strokes its first part up to strokeEnd. A partial stroke measures the path as
 * straight pieces, then builds a shorter path from them. Setters note each change, so a redraw can
 * follow, and clamp the values that have a range.
 */
#include "host/ui/ShapeLayer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "host/ui/ChangeCounter.h"

namespace host {

void ShapeLayer::setPath(BezierPath path) {
    _path = std::move(path);
    ChangeCounter::note();
}
void ShapeLayer::setStrokeEnd(double end) {
    _strokeEnd = std::clamp(end, 0.0, 1.0);
    ChangeCounter::note();
}
void ShapeLayer::setLineWidth(double width) {
    _lineWidth = std::max(0.0, width);
    ChangeCounter::note();
}
void ShapeLayer::setStrokeColor(Color color) {
    _strokeColor = color;
    ChangeCounter::note();
}
void ShapeLayer::setFillColor(Color color) {
    _fillColor = color;
    ChangeCounter::note();
}
void ShapeLayer::setAnchorPoint(Point anchor) {
    _anchorPoint = anchor;
    ChangeCounter::note();
}

void ShapeLayer::drawContent(cairo_t* cr, double t) const {
    (void)t;
    if (_path.empty())
        return;
    if (_fillColor.a > 0) {
        // cairo_fill uses up the current path, so the stroke below applies it again.
        _path.apply(cr);
        cairo_set_source_rgba(cr, _fillColor.r, _fillColor.g, _fillColor.b, _fillColor.a);
        cairo_fill(cr);
    }
    if (_strokeColor.a <= 0 || _lineWidth <= 0 || _strokeEnd <= 0)
        return;
    _path.apply(cr);
    if (_strokeEnd < 1.0) {
        // Keep only the first strokeEnd of the flattened path's length.
        cairo_path_t* flat = cairo_copy_path_flat(cr);
        double total = 0, x = 0, y = 0, sx = 0, sy = 0;
        // An element's length counts its header and its points, so this steps from header to
        // header.
        for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
            cairo_path_data_t* d = &flat->data[i];
            if (d->header.type == CAIRO_PATH_MOVE_TO) {
                x = sx = d[1].point.x;
                y = sy = d[1].point.y;
            } else if (d->header.type == CAIRO_PATH_LINE_TO) {
                total += std::hypot(d[1].point.x - x, d[1].point.y - y);
                x = d[1].point.x;
                y = d[1].point.y;
            } else if (d->header.type == CAIRO_PATH_CLOSE_PATH) {
                // Closing draws a line back to the subpath's start, which counts as length too.
                total += std::hypot(sx - x, sy - y);
                x = sx;
                y = sy;
            }
        }
        // A closed square with sides of 10 has a total of 40; a strokeEnd of 0.6 leaves 24: two
        // whole sides and 4 of the third.
        double left = total * _strokeEnd;
        cairo_new_path(cr);
        for (int i = 0; i < flat->num_data && left > 0; i += flat->data[i].header.length) {
            cairo_path_data_t* d = &flat->data[i];
            double tx, ty;
            if (d->header.type == CAIRO_PATH_MOVE_TO) {
                x = sx = d[1].point.x;
                y = sy = d[1].point.y;
                cairo_move_to(cr, x, y);
                continue;
            }
            if (d->header.type == CAIRO_PATH_LINE_TO) {
                tx = d[1].point.x;
                ty = d[1].point.y;
            } else if (d->header.type == CAIRO_PATH_CLOSE_PATH) {
                // The close becomes a plain line to the start, so that it can be cut short like
                // the others.
                tx = sx;
                ty = sy;
            } else {
                continue;
            }
            double segment = std::hypot(tx - x, ty - y);
            // A piece of no length takes 1.0, since left is above 0 here, so nothing is divided by
            // zero.
            double f = segment > left ? left / segment : 1.0;
            cairo_line_to(cr, x + (tx - x) * f, y + (ty - y) * f);
            // After the piece that was cut, this falls below 0 and ends the loop.
            left -= segment;
            x = tx;
            y = ty;
        }
        // Frees just the copy; the shortened path stays current in cr for the stroke.
        cairo_path_destroy(flat);
    }
    cairo_set_source_rgba(cr, _strokeColor.r, _strokeColor.g, _strokeColor.b, _strokeColor.a);
    cairo_set_line_width(cr, _lineWidth);
    cairo_stroke(cr);
}

} // namespace host
