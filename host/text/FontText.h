#pragma once

#include <cstdint>
#include <string>

namespace host {

// A face that the font configuration found: a file and the face's index in it.
struct FontFace {
    std::string file;
    int index = 0;
    std::string family;

    bool valid() const { return !file.empty(); }
};

enum class TextAlignment { Left, Center, Right };

// How lines break when they are too wide. Labels always wrap by words (a word longer
// than the line is cut between characters); CJK text may break between any two
// ideographs, except before closing and after opening punctuation.
enum class LineBreakMode { WordWrapping };

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Left;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
};

// Straight (not premultiplied) colour, each channel from 0 to 1.
struct TextColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

// What a run of text is drawn with. One point is one pixel of the bitmap.
struct TextAttributes {
    FontFace font;
    double size = 12.0; // points; below 1 the face is used at 1
    ParagraphStyle paragraph;
    TextColor color;
    // Stroke width in percent of the size, as the phone's text attributes take it:
    // a positive value strokes the outline only, centred on it; 0 or less draws nothing
    // in stroke mode.
    double strokeWidth = 0.0;
    TextColor strokeColor;
};

struct TextExtent {
    double width = 0.0;
    double height = 0.0;
};

enum class TextDrawingMode { Fill, Stroke };

// System-font text through fontconfig and FreeType: finding faces by name, measuring
// a text laid out in lines, and drawing it into RGBA bitmaps. Glyphs that a face lacks
// come from the system font. Safe from any thread (calls are serialised).
class FontText {
public:
    // The installed face whose family, full name or PostScript name is `name` (letter case
    // ignored; a family's upright regular face first); invalid when none carries it.
    static FontFace findFont(const std::string& name);
    // The system font: a CJK-capable face ("WenQuanYi Micro Hei" first, else what the
    // configuration picks for Chinese); invalid only when no font is installed at all.
    static FontFace systemFont();

    // Lays the text out in lines no wider than maxWidth, keeping the lines that fit in
    // maxHeight (the first line always); a limit of 0 or less means none. Answers the
    // laid-out block: the widest line (trailing spaces left out) by the lines' total
    // height. Empty when the attributes' face cannot be opened.
    static TextExtent measure(const std::u32string& text, const TextAttributes& attributes, double maxWidth,
                              double maxHeight);

    // Lays the text out as measure does within (width, height) and draws it with its top
    // left at (x, y) into premultiplied RGBA pixels, rows top first, rowBytes apart,
    // over what is there. Each line is aligned within `width`; glyphs may reach past the
    // rectangle and are cut only by the bitmap.
    static void draw(std::uint8_t* rgba, int pixelWidth, int pixelHeight, std::size_t rowBytes,
                     const std::u32string& text, const TextAttributes& attributes, TextDrawingMode mode,
                     double x, double y, double width, double height);
};

} // namespace host
