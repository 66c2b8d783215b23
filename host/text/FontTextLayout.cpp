// Laying text out in lines: glyph advances, word wrapping with CJK line breaking.
#include <algorithm>
#include <cmath>

#include "host/text/FontTextInternal.h"

#include FT_ADVANCES_H

namespace host {
namespace fonttext {

namespace {

// Floating noise in summed advances must not wrap a line that fits exactly.
constexpr double kEpsilon = 1e-6;

bool isHardBreak(char32_t c) {
    return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029 || c == 0x85;
}

bool isSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}

bool isCJK(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Closing punctuation, small kana and marks that may not begin a line.
bool noBreakBefore(char32_t c) {
    static const std::u32string chars =
        U")]}>,.:;!?%'\"\u00BB\u2019\u201D\u2010\u2013\u2026\u2025\u00B7\u30FB"
        U"\u3001\u3002\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF01\uFF09\uFF3D\uFF5D\u3015\u3009\u300B\u300D\u300F"
        U"\u3011\u3019\u3017\u301F\uFF60\u30FC\u301C\u3005\u303B\u309D\u309E\u30FD\u30FE"
        U"\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E\u3095\u3096"
        U"\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6";
    return chars.find(c) != std::u32string::npos;
}

// Opening punctuation that may not end a line.
bool noBreakAfter(char32_t c) {
    static const std::u32string chars = U"([{<\u00AB\u2018\u201C\uFF08\uFF3B\uFF5B\u3014\u3008\u300A\u300C"
                                        U"\u300E\u3010\u3018\u3016\u301D\uFF5F";
    return chars.find(c) != std::u32string::npos;
}

// May a line end between a and b (b on the next line)?
bool canBreakBetween(char32_t a, char32_t b) {
    if (isSpace(b))
        return false; // spaces stay at the end of the line they follow
    if (isSpace(a))
        return true;
    if (noBreakBefore(b) || noBreakAfter(a))
        return false;
    if (isCJK(a) || isCJK(b))
        return true;
    return a == U'-' && b != U'-';
}

double faceLineHeight(FT_Face face, double size) {
    return static_cast<double>(face->height) * size / face->units_per_EM;
}

double faceAscender(FT_Face face, double size) {
    return static_cast<double>(face->ascender) * size / face->units_per_EM;
}

// Width of glyphs [begin, end) without the spaces at its end.
double lineWidth(const std::vector<Glyph>& glyphs, std::size_t begin, std::size_t end) {
    while (end > begin && (isSpace(glyphs[end - 1].ch) || !glyphs[end - 1].drawn))
        --end;
    double w = 0.0;
    for (std::size_t i = begin; i < end; ++i) {
        w += glyphs[i].advance;
        if (i > begin)
            w += glyphs[i].kernBefore;
    }
    return w;
}

void addLine(Layout& layout, std::size_t begin, std::size_t end) {
    Line line;
    line.begin = begin;
    line.end = end;
    line.width = lineWidth(layout.glyphs, begin, end);
    layout.lines.push_back(line);
}

// Greedy word wrapping of one paragraph, glyphs [begin, end) without its break.
void breakParagraph(Layout& layout, std::size_t begin, std::size_t end, double maxWidth) {
    const auto& g = layout.glyphs;
    if (begin == end) {
        addLine(layout, begin, end);
        return;
    }
    std::size_t lineStart = begin;
    std::size_t lastBreak = begin; // begin: no opportunity seen in this line yet
    double width = 0.0;            // of [lineStart, i), spaces included
    std::size_t i = begin;
    while (i < end) {
        if (i > lineStart && canBreakBetween(g[i - 1].ch, g[i].ch))
            lastBreak = i;
        const double next = width + g[i].advance + (i > lineStart ? g[i].kernBefore : 0.0);
        if (maxWidth > 0.0 && !isSpace(g[i].ch) && next > maxWidth + kEpsilon && i > lineStart) {
            // Too wide: end the line at the last opportunity, or cut the word here.
            const std::size_t cut = lastBreak > lineStart ? lastBreak : i;
            addLine(layout, lineStart, cut);
            lineStart = cut;
            lastBreak = cut;
            width = 0.0;
            i = cut;
            continue;
        }
        width = next;
        ++i;
    }
    addLine(layout, lineStart, end);
}

} // namespace

bool layoutText(const std::u32string& text, const TextAttributes& attributes, double maxWidth,
                double maxHeight, Layout& out) {
    out = Layout();
    FT_Face primary = openFace(attributes.font);
    if (!primary)
        return false;
    FT_Face fallback = openFace(FontText::systemFont());
    if (fallback == primary)
        fallback = nullptr;

    out.size = std::max(attributes.size, 1.0);
    setFaceSize(primary, out.size);
    if (fallback)
        setFaceSize(fallback, out.size);
    bool usedFallback = false;

    out.glyphs.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        Glyph glyph;
        glyph.ch = text[i];
        if (isHardBreak(glyph.ch) || (glyph.ch < 0x20 && glyph.ch != U'\t')) {
            glyph.drawn = false;
            out.glyphs.push_back(glyph);
            continue;
        }
        // A tab is laid out as one space.
        const char32_t shown = glyph.ch == U'\t' ? U' ' : glyph.ch;
        glyph.face = primary;
        glyph.index = FT_Get_Char_Index(primary, shown);
        if (glyph.index == 0 && fallback) {
            const FT_UInt other = FT_Get_Char_Index(fallback, shown);
            if (other != 0) {
                glyph.face = fallback;
                glyph.index = other;
                usedFallback = true;
            }
        }
        FT_Fixed advance = 0;
        if (FT_Get_Advance(glyph.face, glyph.index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP, &advance) == 0)
            glyph.advance = static_cast<double>(advance) / 65536.0;
        if (!out.glyphs.empty()) {
            const Glyph& prev = out.glyphs.back();
            if (prev.drawn && prev.face == glyph.face && FT_HAS_KERNING(glyph.face)) {
                FT_Vector kern{0, 0};
                if (FT_Get_Kerning(glyph.face, prev.index, glyph.index, FT_KERNING_UNFITTED, &kern) == 0)
                    glyph.kernBefore = static_cast<double>(kern.x) / 64.0;
            }
        }
        out.glyphs.push_back(glyph);
    }

    out.ascender = faceAscender(primary, out.size);
    out.lineHeight = faceLineHeight(primary, out.size);
    if (usedFallback) {
        out.ascender = std::max(out.ascender, faceAscender(fallback, out.size));
        out.lineHeight = std::max(out.lineHeight, faceLineHeight(fallback, out.size));
    }

    // Paragraphs end at each hard break; "\r\n" is one break.
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size() && !text.empty(); ++i) {
        if (i < text.size() && !isHardBreak(text[i]))
            continue;
        if (i == text.size() && start == i && i > 0)
            break; // a final break opens no empty last line
        breakParagraph(out, start, i, maxWidth);
        if (i + 1 < text.size() && text[i] == U'\r' && text[i + 1] == U'\n')
            ++i;
        start = i + 1;
    }

    // Keep the lines that fit in the height, the first always.
    if (maxHeight > 0.0 && out.lineHeight > 0.0) {
        const double fitting = std::max(1.0, std::floor(maxHeight / out.lineHeight + kEpsilon));
        if (fitting < static_cast<double>(out.lines.size()))
            out.lines.resize(static_cast<std::size_t>(fitting));
    }
    for (const Line& line : out.lines)
        out.width = std::max(out.width, line.width);
    out.height = out.lineHeight * static_cast<double>(out.lines.size());
    return true;
}

} // namespace fonttext

TextExtent FontText::measure(const std::u32string& text, const TextAttributes& attributes, double maxWidth,
                             double maxHeight) {
    std::lock_guard<std::mutex> lock(fonttext::libraryMutex());
    fonttext::Layout layout;
    if (!fonttext::layoutText(text, attributes, maxWidth, maxHeight, layout))
        return {};
    return TextExtent{layout.width, layout.height};
}

} // namespace host
