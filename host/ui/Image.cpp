/*
 * Builds pictures as Cairo ARGB32 surfaces from pixels, encoded bytes, files, colours, gradients
 * or views, and draws them into a rectangle. Bytes and files go through ImageReader and then
 * fromPixels, which premultiplies; pixels() divides the alpha out again. The variant makers copy
 * the small object but share its surface, so a surface must not be written once an Image holds it.
 * Scale, caps, mode and turns are plain fields that draw() applies without touching the pixels.
 */
#include "host/ui/Image.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "host/app/Failure.h"
#include "host/ui/ImageReader.h"
#include "host/ui/View.h"

namespace host {
namespace {

// Takes over the caller's reference; the surface is released when the last Image sharing it goes.
std::shared_ptr<cairo_surface_t> own(cairo_surface_t* surface) {
    return std::shared_ptr<cairo_surface_t>(surface, cairo_surface_destroy);
}

std::shared_ptr<cairo_surface_t> surfaceFromPixels(const Pixels& p) {
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, p.width), std::max(1, p.height));
    // Cairo wants a flush before its pixel memory is touched directly and a mark-dirty afterwards,
    // or it may work from stale contents.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < p.height; ++y) {
        // Rows are stride bytes apart, which may exceed width * 4. A pixel is one native-endian
        // 32-bit word with alpha on top, so shifts build it on either byte order.
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* px = p.at(x, y);
            std::uint32_t a = px[3];
            // ARGB32 holds colour multiplied by alpha, here rounded to nearest: 200 at alpha 128
            // gives (25600 + 127) / 255 = 100.
            auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (pre(px[0]) << 16) | (pre(px[1]) << 8) | pre(px[2]);
        }
    }
    cairo_surface_mark_dirty(s);
    return own(s);
}

} // namespace

Image::~Image() = default;

std::shared_ptr<Image> Image::copy() const {
    return std::shared_ptr<Image>(new Image(*this));
}

std::shared_ptr<Image> Image::fromPixels(const Pixels& straightRgba, double scale) {
    if (straightRgba.width <= 0 || straightRgba.height <= 0)
        return nullptr;
    // The default constructor is private, so make_shared could not reach it.
    std::shared_ptr<Image> image(new Image);
    image->_surface = surfaceFromPixels(straightRgba);
    image->_scale = scale > 0 ? scale : 1.0;
    return image;
}

std::shared_ptr<Image> Image::fromBytes(const std::uint8_t* data, std::size_t size, double scale,
                                        std::string* reason) {
    Pixels pixels;
    if (!ImageReader::decode(data, size, pixels, reason))
        return nullptr;
    return fromPixels(pixels, scale);
}

std::shared_ptr<Image> Image::fromFile(const std::string& path, double scale, std::string* reason) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail(reason, "cannot open " + path);
        return nullptr;
    }
    // The extra parentheses keep this from parsing as a function declaration. An empty file gives
    // no bytes, which the decoder refuses.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return fromBytes(bytes.data(), bytes.size(), scale, reason);
}

std::shared_ptr<Image> Image::filled(Color color, Size size) {
    // Rounded up and at least 1, so 10.2 becomes 11 pixels; the scale stays 1, so size() then
    // reports 11 points.
    int w = std::max(1, static_cast<int>(std::ceil(size.width)));
    int h = std::max(1, static_cast<int>(std::ceil(size.height)));
    std::shared_ptr<Image> image(new Image);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    cairo_paint(cr);
    cairo_destroy(cr);
    image->_surface = own(s);
    return image;
}

std::shared_ptr<Image> Image::gradient(const std::vector<Color>& colors, int direction, Size size) {
    int w = std::max(1, static_cast<int>(std::ceil(size.width)));
    int h = std::max(1, static_cast<int>(std::ceil(size.height)));
    // This top to bottom axis serves 0 and unknown directions.
    double x0 = 0, y0 = 0, x1 = 0, y1 = h;
    switch (direction) {
    case 1:
        x1 = w;
        y1 = 0;
        break;
    case 2:
        x1 = w;
        y1 = h;
        break;
    case 3:
        x0 = w;
        x1 = 0;
        y1 = h;
        break;
    default:
        break;
    }
    cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // Stops are spread evenly: three colours land at 0, 0.5 and 1. A lone colour is put at 0,
        // which avoids dividing 0 by 0.
        double offset = colors.size() == 1 ? 0.0 : double(i) / double(colors.size() - 1);
        // Opaque: the colours' alpha is dropped, as an opaque context draws them.
        cairo_pattern_add_color_stop_rgb(pattern, offset, colors[i].r, colors[i].g, colors[i].b);
    }
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    // Without colours this opaque black is the whole result.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    if (!colors.empty()) {
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_pattern_destroy(pattern);
    std::shared_ptr<Image> image(new Image);
    image->_surface = own(s);
    return image;
}

std::shared_ptr<Image> Image::fromView(const View& view, double scale) {
    scale = scale > 0 ? scale : 1.0;
    Rect b = view.bounds();
    // The pixel grid is rounded up to cover the bounds: 10.3 points at scale 2 need 21 pixels, and
    // size() then gives 10.5.
    int w = std::max(1, static_cast<int>(std::ceil(b.width * scale)));
    int h = std::max(1, static_cast<int>(std::ceil(b.height * scale)));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    // Scaling first keeps the translation below in points.
    cairo_scale(cr, scale, scale);
    // render() places the view by its centre in its superview's space; undo that.
    Rect f = view.frame();
    cairo_translate(cr, -f.x, -f.y);
    view.render(cr, 1e300); // after every animation: the model values
    cairo_destroy(cr);
    std::shared_ptr<Image> image(new Image);
    image->_surface = own(s);
    image->_scale = scale;
    return image;
}

int Image::pixelWidth() const {
    int w = cairo_image_surface_get_width(_surface.get()), h = cairo_image_surface_get_height(_surface.get());
    return _quarterTurns % 2 ? h : w;
}

int Image::pixelHeight() const {
    int w = cairo_image_surface_get_width(_surface.get()), h = cairo_image_surface_get_height(_surface.get());
    return _quarterTurns % 2 ? w : h;
}

// In points, after turning: a 200 by 100 surface at scale 2, turned once, is 50 by 100.
Size Image::size() const {
    return {pixelWidth() / _scale, pixelHeight() / _scale};
}

std::shared_ptr<Image> Image::resizable(EdgeInsets capInsets) const {
    auto image = copy();
    image->_capInsets = capInsets;
    image->_resizable = true;
    return image;
}

std::shared_ptr<Image> Image::withRenderingMode(RenderingMode mode) const {
    auto image = copy();
    image->_mode = mode;
    return image;
}

std::shared_ptr<Image> Image::turned(int quarterTurns) const {
    auto image = copy();
    // Kept in 0 to 3, as draw() switches on it. The remainder of a negative number is negative in
    // C++, hence the + 4: one turn back from 0 becomes 3.
    image->_quarterTurns = ((_quarterTurns + quarterTurns) % 4 + 4) % 4;
    return image;
}

void Image::draw(cairo_t* cr, const Rect& rect, Color tint) const {
    if (rect.width <= 0 || rect.height <= 0)
        return;
    cairo_save(cr);
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    cairo_clip(cr);
    // Source pixels of the unturned picture, drawn in a space turned to match.
    double sw = cairo_image_surface_get_width(_surface.get());
    double sh = cairo_image_surface_get_height(_surface.get());
    cairo_translate(cr, rect.x, rect.y);
    double w = rect.width, h = rect.height;
    // Each turn moves the origin to the corner where the picture's top left lands, and leaves w
    // and h as the target's sides along the picture's own axes. For one turn that is the top right
    // corner: x runs down, y runs left, and w becomes the rectangle's height.
    switch (_quarterTurns) {
    case 1:
        cairo_translate(cr, w, 0);
        cairo_rotate(cr, M_PI / 2);
        std::swap(w, h);
        break;
    case 2:
        cairo_translate(cr, w, h);
        cairo_rotate(cr, M_PI);
        break;
    case 3:
        cairo_translate(cr, 0, h);
        cairo_rotate(cr, -M_PI / 2);
        std::swap(w, h);
        break;
    default:
        break;
    }
    auto paintPart = [&](double sx, double sy, double sWidth, double sHeight, double dx, double dy,
                         double dWidth, double dHeight) {
        // Zero caps give empty slices, and caps wider than the target give a negative middle; both
        // are skipped, since a zero scale would put the context in an error state.
        if (sWidth <= 0 || sHeight <= 0 || dWidth <= 0 || dHeight <= 0)
            return;
        cairo_save(cr);
        cairo_rectangle(cr, dx, dy, dWidth, dHeight);
        cairo_clip(cr);
        cairo_translate(cr, dx, dy);
        // From here one unit is one source pixel.
        cairo_scale(cr, dWidth / sWidth, dHeight / sHeight);
        // A slice of its own, so that filtering at its edges repeats its own border pixels
        // instead of reaching into the neighbouring slice.
        cairo_surface_t* slice = cairo_surface_create_for_rectangle(_surface.get(), sx, sy, sWidth, sHeight);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(slice);
        cairo_surface_destroy(slice);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
        // The mask takes the picture's alpha alone; the colour comes from the tint.
        if (_mode == RenderingMode::Template) {
            cairo_set_source_rgba(cr, tint.r, tint.g, tint.b, tint.a);
            cairo_mask(cr, pattern);
        } else {
            cairo_set_source(cr, pattern);
            cairo_paint(cr);
        }
        cairo_pattern_destroy(pattern);
        cairo_restore(cr);
    };
    if (!_resizable) {
        paintPart(0, 0, sw, sh, 0, 0, w, h);
    } else {
        // Nine slices: corners kept at their size (in points), edges stretched one way,
        // the middle both ways.
        double s = _scale;
        double l = _capInsets.left, r = _capInsets.right, t = _capInsets.top, b = _capInsets.bottom;
        // Caps are in points, so the source cuts are multiplied by the scale and the target cuts
        // are not. For 40 pixels at scale 2 with side caps of 5, drawn 100 wide, the cuts are 0,
        // 10, 30, 40 and 0, 5, 95, 100: 20 middle pixels stretch over 90 points.
        double srcX[4] = {0, l * s, sw - r * s, sw}, srcY[4] = {0, t * s, sh - b * s, sh};
        double dstX[4] = {0, l, w - r, w}, dstY[4] = {0, t, h - b, h};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                paintPart(srcX[i], srcY[j], srcX[i + 1] - srcX[i], srcY[j + 1] - srcY[j], dstX[i], dstY[j],
                          dstX[i + 1] - dstX[i], dstY[j + 1] - dstY[j]);
    }
    cairo_restore(cr);
}

// Reads the stored surface, so width, height and pixel order are those of the unturned picture.
Pixels Image::pixels() const {
    Pixels out;
    cairo_surface_t* s = _surface.get();
    cairo_surface_flush(s);
    out.width = cairo_image_surface_get_width(s);
    out.height = cairo_image_surface_get_height(s);
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < out.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < out.width; ++x) {
            std::uint32_t v = row[x], a = v >> 24;
            std::uint8_t* px = out.rgba.data() + (static_cast<std::size_t>(y) * out.width + x) * 4;
            // Undoes the premultiplication with rounding. Low bits can be lost: 200 at alpha 128
            // was stored as 100 and comes back as (25500 + 64) / 128 = 199. Alpha 0 has no colour
            // to recover and gives 0.
            auto un = [a](std::uint32_t c) {
                return a ? std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) : 0;
            };
            px[0] = static_cast<std::uint8_t>(un((v >> 16) & 255));
            px[1] = static_cast<std::uint8_t>(un((v >> 8) & 255));
            px[2] = static_cast<std::uint8_t>(un(v & 255));
            px[3] = static_cast<std::uint8_t>(a);
        }
    }
    return out;
}

} // namespace host
