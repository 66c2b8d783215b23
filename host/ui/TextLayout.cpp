/*
 * Lays out styled text with Pango and draws it through cairo. The constructor does the whole
 * setup: it cuts the text to a limit, turns the styled runs into Pango attributes and sets the
 * wrapping; the other members query or draw that layout, or build a short-lived one to measure
 * with. Callers count in UTF-16 units and points while Pango counts in UTF-8 bytes and 1/1024
 * units, so values are converted on the way in and out. Each layout has its own context, but they
 * share one font map.
 */
#include "host/ui/TextLayout.h"

#include "host/text/FontText.h"
#include "host/ui/Utf16.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace host {
namespace {

// Built on first use and kept for the life of the process, so fonts already loaded serve later
// layouts.
PangoFontMap* fontMap() {
    static PangoFontMap* map = [] {
        PangoFontMap* m = pango_cairo_font_map_new();
        // One point is one unit of the cairo user space.
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(m), 72.0);
        return m;
    }();
    return map;
}

PangoContext* newContext() {
    PangoContext* context = pango_font_map_create_context(fontMap());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    // Unhinted metrics and unrounded positions keep advances fractional; rounding them would add
    // up along a line and change measured widths. The context copies the options, which is why
    // they can be destroyed here.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    return context;
}

// The system font is looked up once; a later change of it is not noticed.
const std::string& systemFamily() {
    static const std::string family = [] {
        FontFace face = FontText::systemFont();
        return face.valid() && !face.family.empty() ? face.family : std::string("sans-serif");
    }();
    return family;
}

// The caller frees the result. The weight's number goes to Pango unchanged, so it has to be on
// Pango's weight scale. The size is at least 1 and absolute: 17 becomes 17 * 1024 = 17408.
PangoFontDescription* describe(const Font& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.family.empty() ? systemFamily().c_str() : font.family.c_str());
    pango_font_description_set_weight(d, static_cast<PangoWeight>(static_cast<int>(font.weight)));
    pango_font_description_set_absolute_size(d, std::max(1.0, font.size) * PANGO_SCALE);
    return d;
}

// Clamped first, so an out-of-range component cannot wrap around in 16 bits; 0.5 gives 32768.
guint16 channel(double v) {
    return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0));
}

} // namespace

struct TextLayout::Impl {
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;
    Color color;
    // What was laid out, with the ellipsis when cut; byte indexes refer to this string, not to the
    // caller's.
    std::string text;
    std::size_t units = 0;
    bool cut = false;
};

TextLayout::TextLayout(const AttributedText& text, const TextStyle& style, double width)
    : TextLayout(text, style, width, std::numeric_limits<std::size_t>::max(), false) {}

// A limit above kMaxLaidOutUnits is lowered to it. The trailing bool is unused by the shared
// constructor and only tells the overloads apart.
TextLayout::TextLayout(const AttributedText& text, const TextStyle& style, double width, std::size_t maxUnits)
    : TextLayout(text, style, width, std::min(maxUnits, kMaxLaidOutUnits), true) {}

TextLayout::TextLayout(const AttributedText& text, const TextStyle& style, double width, std::size_t maxUnits,
                       bool)
    : _impl(new Impl) {
    _impl->context = newContext();
    _impl->layout = pango_layout_new(_impl->context);
    _impl->color = style.color;
    PangoLayout* layout = _impl->layout;
    const std::string& whole = text.text();
    // Run bounds and the cut, converted to bytes in one pass: a page of many links has many runs.
    std::vector<std::size_t> bounds;
    bounds.reserve(text.runs().size() * 2 + 1);
    for (const AttributedText::Run& run : text.runs()) {
        bounds.push_back(std::min(run.location, maxUnits));
        bounds.push_back(std::min(run.location + run.length, maxUnits));
    }
    bounds.push_back(maxUnits);
    // Runs at 2 (length 3) and 4 (length 10) with a limit of 8 give 2, 5, 4, 8, 8, sorted to 2, 4,
    // 5, 8. byteOf may only be asked for values in this list, since lower_bound would otherwise
    // land on a neighbour.
    std::vector<std::size_t> sorted = bounds;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    const std::vector<std::size_t> bytes = Utf16::byteOffsets(whole, sorted);
    auto byteOf = [&](std::size_t units) {
        return bytes[std::size_t(std::lower_bound(sorted.begin(), sorted.end(), units) - sorted.begin())];
    };
    const std::size_t cutAt = byteOf(maxUnits);
    _impl->cut = cutAt < whole.size();
    _impl->text = _impl->cut ? whole.substr(0, cutAt) + "\u2026" : whole;
    // The ellipsis is one UTF-16 unit and is not counted: eight letters with a limit of 5 become
    // six units, reported as 5.
    _impl->units = _impl->cut ? std::min(maxUnits, Utf16::length(_impl->text) - 1) : text.length();
    const std::string& s = _impl->text;
    pango_layout_set_text(layout, s.c_str(), static_cast<int>(s.size()));
    PangoFontDescription* base = describe(style.font);
    pango_layout_set_font_description(layout, base);
    pango_font_description_free(base);

    PangoAttrList* attrs = pango_attr_list_new();
    for (const AttributedText::Run& run : text.runs()) {
        // Clamping to the limit ends a run before the ellipsis, which therefore keeps the base
        // font and colour. Empty runs and runs past the cut are skipped.
        const guint start = static_cast<guint>(byteOf(std::min(run.location, maxUnits)));
        const guint end = static_cast<guint>(byteOf(std::min(run.location + run.length, maxUnits)));
        if (start >= end)
            continue;
        // The list takes ownership of the attribute. Where runs overlap, the later one replaces
        // the same kind of attribute from the earlier one.
        auto add = [&](PangoAttribute* a) {
            a->start_index = start;
            a->end_index = end;
            pango_attr_list_change(attrs, a);
        };
        if (run.font) {
            PangoFontDescription* d = describe(*run.font);
            add(pango_attr_font_desc_new(d));
            pango_font_description_free(d);
        }
        if (run.color) {
            add(pango_attr_foreground_new(channel(run.color->r), channel(run.color->g),
                                          channel(run.color->b)));
            // Pango reads an alpha of 0 as not set, so a fully clear colour is given 1 of 65535 to
            // stay invisible.
            add(pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(run.color->a))));
        }
        if (run.strikethrough)
            add(pango_attr_strikethrough_new(TRUE));
        if (run.underline)
            add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    }
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);

    if (text.lineSpacing() > 0)
        pango_layout_set_spacing(layout, static_cast<int>(std::lround(text.lineSpacing() * PANGO_SCALE)));
    pango_layout_set_alignment(layout, style.alignment == TextAlign::Center  ? PANGO_ALIGN_CENTER
                                       : style.alignment == TextAlign::Right ? PANGO_ALIGN_RIGHT
                                                                             : PANGO_ALIGN_LEFT);
    // A negative width leaves lines unwrapped, and numberOfLines then has no effect.
    if (width >= 0) {
        pango_layout_set_width(layout, static_cast<int>(std::lround(width * PANGO_SCALE)));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        if (style.numberOfLines > 0) {
            // A negative height means a number of lines rather than a size, and Pango heeds it
            // only with ellipsizing on, so these two calls belong together.
            pango_layout_set_height(layout, -style.numberOfLines);
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        }
    }
}

TextLayout::~TextLayout() {
    g_object_unref(_impl->layout);
    g_object_unref(_impl->context);
}

// Uses the logical extents, not the inked ones, so the height does not depend on which letters a
// line holds.
Size TextLayout::size() const {
    PangoRectangle logical;
    pango_layout_get_extents(_impl->layout, nullptr, &logical);
    return {logical.width / double(PANGO_SCALE), logical.height / double(PANGO_SCALE)};
}

int TextLayout::lineCount() const {
    return pango_layout_get_line_count(_impl->layout);
}

bool TextLayout::isCut() const {
    return _impl->cut;
}

std::size_t TextLayout::laidOutUnits() const {
    return _impl->units;
}

// Gives -1 for a point outside the text. The trailing half is dropped, so both halves of a
// character give its own index.
long TextLayout::byteIndexAt(Point p) const {
    int index = 0, trailing = 0;
    if (!pango_layout_xy_to_index(_impl->layout, int(std::lround(p.x * PANGO_SCALE)),
                                  int(std::lround(p.y * PANGO_SCALE)), &index, &trailing))
        return -1;
    return index;
}

// A deliberately high estimate, taking characters as narrow as 0.2 of the font size. Width 330,
// height 95 and size 10 give (165 + 2) * (10 + 1) = 1837. The cap is applied while still a double,
// so a huge area cannot overflow the conversion.
std::size_t TextLayout::unitsToFill(double width, double height, const Font& font) {
    if (width < 0 || height < 0)
        return kMaxLaidOutUnits;
    const double size = std::max(1.0, font.size);
    const double perLine = std::floor(width / (0.2 * size)) + 2.0;
    const double lines = std::ceil(height / size) + 1.0;
    return std::size_t(std::min(perLine * lines, double(kMaxLaidOutUnits)));
}

// The index counts units of the laid-out text. The rect has no width; whoever draws the caret
// chooses it.
Rect TextLayout::caretRect(std::size_t utf16Index) const {
    const int index = static_cast<int>(Utf16::byteOffset(_impl->text, utf16Index));
    PangoRectangle strong;
    pango_layout_get_cursor_pos(_impl->layout, index, &strong, nullptr);
    return Rect(strong.x / double(PANGO_SCALE), strong.y / double(PANGO_SCALE), 0.0,
                strong.height / double(PANGO_SCALE));
}

void TextLayout::draw(cairo_t* cr, double x, double y) const {
    cairo_save(cr);
    // Matches the layout to this cairo context's transform and font options, so it has to come
    // before showing it.
    pango_cairo_update_layout(cr, _impl->layout);
    const Color& c = _impl->color;
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, _impl->layout);
    cairo_restore(cr);
}

double TextLayout::lineHeight(const Font& font) {
    TextStyle style;
    style.font = font;
    return TextLayout(AttributedText("A"), style, -1.0).size().height;
}

// Zero lines means no line limit, but text past kMaxLaidOutUnits is measured as cut.
double TextLayout::heightForWidth(const AttributedText& text, const Font& font, double width) {
    TextStyle style;
    style.font = font;
    style.numberOfLines = 0;
    return TextLayout(text, style, width, kMaxLaidOutUnits).size().height;
}

Size TextLayout::measure(const std::string& text, const Font& font, double width, int lines) {
    TextStyle style;
    style.font = font;
    style.numberOfLines = lines;
    return TextLayout(AttributedText(text), style, width, kMaxLaidOutUnits).size();
}

} // namespace host
