/*
 * Paints a blurred, tinted copy of a shape through an alpha mask. The shape is filled into an
 * off-screen surface at the target's scale, its coverage is blurred as floats, written back and
 * used as a mask for the colour.
 */
#include "host/ui/Shadow.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace host {
namespace {

// One box pass of half-width r along rows (horizontal) or columns.
void boxPass(std::vector<float>& v, int w, int h, int r, bool horizontal) {
    if (r <= 0)
        return;
    int lines = horizontal ? h : w, length = horizontal ? w : h;
    // The results go to a second buffer, as the running sum still needs the old values.
    std::vector<float> line(length), out(length);
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < length; ++i)
            line[i] = horizontal ? v[l * w + i] : v[i * w + l];
        float sum = 0;
        for (int i = -r; i <= r; ++i)
            if (i >= 0 && i < length)
                sum += line[i];
        for (int i = 0; i < length; ++i) {
            // The divisor stays the full width at the edges, so what lies outside counts as 0.
            // With r = 1, 0 0 90 0 0 becomes 0 30 30 30 0.
            out[i] = sum / (2 * r + 1);
            int drop = i - r, add = i + r + 1;
            if (drop >= 0)
                sum -= line[drop];
            if (add < length)
                sum += line[add];
        }
        for (int i = 0; i < length; ++i)
            (horizontal ? v[l * w + i] : v[i * w + l]) = out[i];
    }
}

} // namespace

void Shadow::paint(cairo_t* cr, const BezierPath& shape, const Rect& extent, Color color, double radius,
                   Size offset) {
    if (color.a <= 0.0)
        return;
    double sx = 1, sy = 0;
    cairo_user_to_device_distance(cr, &sx, &sy);
    double scale = std::max(0.01, std::hypot(sx, sy));
    // Three passes of half-width radius / 2 spread the shape by 1.5 radius. A radius of 4 at scale
    // 1 gives boxes of 2, a reach of 6 and a margin of 7.
    double margin = std::ceil(std::max(0.0, radius) * 1.5 + 1.0);
    int w = static_cast<int>(std::ceil((extent.width + 2 * margin) * scale));
    int h = static_cast<int>(std::ceil((extent.height + 2 * margin) * scale));
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192)
        return;
    cairo_surface_t* coverage = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    {
        cairo_t* c = cairo_create(coverage);
        cairo_scale(c, scale, scale);
        cairo_translate(c, margin - extent.x, margin - extent.y);
        shape.apply(c);
        // Full alpha here; the colour's own alpha comes in once, at the mask.
        cairo_set_source_rgba(c, 0, 0, 0, 1);
        cairo_fill(c);
        cairo_destroy(c);
    }
    // Cairo must finish its drawing before the bytes are read, and be told below that they
    // changed.
    cairo_surface_flush(coverage);
    unsigned char* data = cairo_image_surface_get_data(coverage);
    // Rows may be padded, so they are stride bytes apart, not w.
    int stride = cairo_image_surface_get_stride(coverage);
    std::vector<float> v(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v[y * w + x] = data[y * stride + x];
    int box = static_cast<int>(std::lround(radius * scale / 2.0));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(v, w, h, box, true);
        boxPass(v, w, h, box, false);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            data[y * stride + x] =
                static_cast<unsigned char>(std::clamp(std::lround(v[y * w + x]), 0L, 255L));
    cairo_surface_mark_dirty(coverage);
    // Makes the mask measure in cr's units again, so w pixels cover w / scale.
    cairo_surface_set_device_scale(coverage, scale, scale);
    cairo_save(cr);
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    // Only the extent and its margin are covered; a shape reaching past them is cut off.
    cairo_mask_surface(cr, coverage, extent.x - margin + offset.width, extent.y - margin + offset.height);
    cairo_restore(cr);
    cairo_surface_destroy(coverage);
}

} // namespace host
