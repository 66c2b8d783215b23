#pragma once

#include <cstddef>
#include <memory>

#include "host/ui/AttributedText.h"
#include "host/ui/Geometry.h"

typedef struct _cairo cairo_t;

namespace host {

enum class TextAlign { Left, Center, Right };

// What a text is laid out with besides its own attributes.
struct TextStyle {
    Font font = Font::system(17.0);
    Color color = Color::black();
    TextAlign alignment = TextAlign::Left;
    int numberOfLines = 1; // 0: no limit; the last line kept ends in an ellipsis
};

// Text laid out by Pango (HarfBuzz shaping, fontconfig faces) with fixed font options
// (grey anti-aliasing, slight hinting, no subpixel order, unhinted metrics), so a user's
// font settings change nothing and a layout measures the same at every scale. Every text
// measurement of the view kit goes through here. Main thread only.
class TextLayout {
public:
    // Pango's time grows faster than the text (seconds for a megabyte in one paragraph), so the
    // views lay out no more of a text than their bounds can show (`unitsToFill`), and never
    // more than this many UTF-16 units.
    static constexpr std::size_t kMaxLaidOutUnits = 4096;

    // width below 0: one line per paragraph, as wide as it needs.
    TextLayout(const AttributedText& text, const TextStyle& style, double width);
    // Only the first `maxUnits` UTF-16 units of the text (and at most kMaxLaidOutUnits); an
    // ellipsis follows them when the text is longer.
    TextLayout(const AttributedText& text, const TextStyle& style, double width, std::size_t maxUnits);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // The laid-out block: the widest line by the lines' height, in points.
    Size size() const;
    int lineCount() const;
    // Whether the text was cut (an ellipsis stands for the rest).
    bool isCut() const;
    // The UTF-16 units of the text laid out, the ellipsis of a cut text not counted.
    std::size_t laidOutUnits() const;
    // The byte index in the text (UTF-8) of the character under a point relative to the
    // block's top left, or -1 when the point is on none.
    long byteIndexAt(Point p) const;
    // The caret before the UTF-16 index (clamped to the text), relative to the block's top
    // left: zero wide, a line high.
    Rect caretRect(std::size_t utf16Index) const;
    // Draws the block with its top left at (x, y); each line aligned within the width.
    void draw(cairo_t* cr, double x, double y) const;

    // Height of one line of the font (ascent plus descent, as Pango lays lines).
    static double lineHeight(const Font& font);
    // The height a text takes at a width with no line limit (of its first kMaxLaidOutUnits, as
    // the views show no more; so is `measure`).
    static double heightForWidth(const AttributedText& text, const Font& font, double width);
    // At least the UTF-16 units that can fill an area in the font (no glyph is narrower than a
    // fifth of the size, no line lower than the size), at most kMaxLaidOutUnits. A width below
    // 0 (one line per paragraph) or a height below 0 (no limit) gives kMaxLaidOutUnits.
    static std::size_t unitsToFill(double width, double height, const Font& font);
    static Size measure(const std::string& text, const Font& font, double width = -1.0, int lines = 0);

private:
    TextLayout(const AttributedText& text, const TextStyle& style, double width, std::size_t maxUnits, bool);

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace host
