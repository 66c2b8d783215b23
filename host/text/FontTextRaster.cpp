// Drawing laid-out text into premultiplied RGBA bitmaps.
#include <ft2build.h>
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>

#include "host/text/FontTextInternal.h"

namespace host {

namespace {

// A borrowed view of the caller's pixels, four bytes each. rowBytes is the step from one row to
// the next, so rows may carry padding beyond width * 4.
struct Target {
    std::uint8_t* rgba;
    int width;
    int height;
    std::size_t rowBytes;
};

// Source-over of one coverage bitmap in a straight colour onto premultiplied pixels.
void blend(const Target& t, const FT_Bitmap& bitmap, int left, int top, const TextColor& color) {
    // With alpha held to 0..1, s and 1 - s below both stay in 0..1, which keeps each blended sum
    // inside a byte.
    const float a = std::clamp(color.a, 0.0f, 1.0f);
    // Scaled to 0..255 but not yet multiplied by alpha; the factor s does that for each pixel.
    const float rgb[3] = {std::clamp(color.r, 0.0f, 1.0f) * 255.0f, std::clamp(color.g, 0.0f, 1.0f) * 255.0f,
                          std::clamp(color.b, 0.0f, 1.0f) * 255.0f};
    for (unsigned int row = 0; row < bitmap.rows; ++row) {
        const int y = top + static_cast<int>(row);
        // Glyphs may hang over any edge of the bitmap, so rows and columns outside it are skipped
        // one by one.
        if (y < 0 || y >= t.height)
            continue;
        // pitch is signed and can differ from the bitmap's width, so the row number is made signed
        // before the multiplication.
        const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        std::uint8_t* dst = t.rgba + static_cast<std::size_t>(y) * t.rowBytes;
        for (unsigned int col = 0; col < bitmap.width; ++col) {
            const int x = left + static_cast<int>(col);
            if (x < 0 || x >= t.width || src[col] == 0)
                continue;
            // Coverage 128 at alpha 0.5 gives s of about 0.25. White over an empty pixel then
            // stores 64 in the colour bytes and in alpha, which is the premultiplied form.
            const float s = src[col] / 255.0f * a;
            std::uint8_t* p = dst + static_cast<std::size_t>(x) * 4;
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(std::lround(rgb[c] * s + p[c] * (1.0f - s)));
            p[3] = static_cast<std::uint8_t>(std::lround(255.0f * s + p[3] * (1.0f - s)));
        }
    }
}

// One glyph with its pen on (penX, baseline), in bitmap pixels with y down.
void drawGlyph(const Target& t, const fonttext::Glyph& glyph, double penX, double baseline,
               FT_Stroker stroker, const TextColor& color) {
    // Hinting would snap the outline to the pixel grid and spoil fractional positions, and an
    // embedded bitmap would give the stroker no outline to work on. A glyph that fails here is
    // left out, while draw still advances the pen past it.
    if (FT_Load_Glyph(glyph.face, glyph.index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return;
    FT_Glyph image = nullptr;
    // The copy taken from the face's slot belongs to this function, so each path after this must
    // release it.
    if (FT_Get_Glyph(glyph.face->glyph, &image) != 0)
        return;
    // The last argument lets FreeType free the plain outline once the stroked one replaces it. On
    // failure image is still the plain outline and is released here.
    if (stroker && FT_Glyph_Stroke(&image, stroker, 1) != 0) {
        FT_Done_Glyph(image);
        return;
    }
    // Glyphs sit at their exact fractional positions: the fraction moves the outline.
    const double px = std::floor(penX);
    // Floor leaves a fraction of 0 or more even for negative positions. A pen at 10.25 splits into
    // pixel 10 and an origin of 16, in the 1/64 pixel units FreeType uses.
    const double by = std::floor(baseline);
    FT_Vector origin;
    origin.x = static_cast<FT_Pos>(std::lround((penX - px) * 64.0));
    // FreeType's y axis points up and the bitmap's points down, hence the sign: a baseline at 20.5
    // gives -32, half a pixel lower.
    origin.y = -static_cast<FT_Pos>(std::lround((baseline - by) * 64.0));
    // On success the outline is freed and image becomes the bitmap glyph; on failure it stays the
    // outline. The single FT_Done_Glyph below fits both cases.
    if (FT_Glyph_To_Bitmap(&image, FT_RENDER_MODE_NORMAL, &origin, 1) == 0) {
        auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(image);
        // left runs from the pen to the bitmap's first column, and top runs upward from the
        // baseline to its first row, so top is subtracted.
        blend(t, bitmapGlyph->bitmap, static_cast<int>(px) + bitmapGlyph->left,
              static_cast<int>(by) - bitmapGlyph->top, color);
    }
    FT_Done_Glyph(image);
}

} // namespace

void FontText::draw(std::uint8_t* rgba, int pixelWidth, int pixelHeight, std::size_t rowBytes,
                    const std::u32string& text, const TextAttributes& attributes, TextDrawingMode mode,
                    double x, double y, double width, double height) {
    if (!rgba || pixelWidth <= 0 || pixelHeight <= 0)
        return;
    // Held until return, because layout, the loading of glyphs into their faces' slots and the
    // stroker all use shared FreeType state.
    std::lock_guard<std::mutex> lock(fonttext::libraryMutex());
    fonttext::Layout layout;
    if (!fonttext::layoutText(text, attributes, width, height, layout))
        return;

    // Stays null for the other modes, which drawGlyph takes as a request to fill.
    FT_Stroker stroker = nullptr;
    TextColor color = attributes.color;
    if (mode == TextDrawingMode::Stroke) {
        // The width is a percentage of the size, centred on the outline.
        const double strokePixels = attributes.strokeWidth * layout.size / 100.0;
        // The negated test also catches NaN, which compares false with everything. Infinity is
        // turned away by the second test, before lround would have to convert it.
        if (!(strokePixels > 0.0) || !std::isfinite(strokePixels))
            return;
        if (FT_Stroker_New(fonttext::library(), &stroker) != 0)
            return;
        // The stroker takes a radius in 1/64 pixel, so half the width times 64 is the width times
        // 32. A strokeWidth of 5 at size 40 is 2 pixels, giving 64, a radius of one pixel.
        FT_Stroker_Set(stroker, static_cast<FT_Fixed>(std::lround(strokePixels * 32.0)),
                       FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        color = attributes.strokeColor;
    }

    const Target target{rgba, pixelWidth, pixelHeight, rowBytes};
    for (std::size_t n = 0; n < layout.lines.size(); ++n) {
        const fonttext::Line& line = layout.lines[n];
        double penX = x;
        if (attributes.paragraph.alignment == TextAlignment::Right)
            penX += width - line.width;
        else if (attributes.paragraph.alignment == TextAlignment::Center)
            penX += (width - line.width) / 2.0;
        // With y 0, a line height of 20 and an ascender of 15, the third line (n = 2) has its
        // baseline at 55.
        const double baseline = y + layout.lineHeight * static_cast<double>(n) + layout.ascender;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const fonttext::Glyph& glyph = layout.glyphs[i];
            // A glyph not marked as drawn adds neither kerning nor advance, so it leaves no gap.
            if (!glyph.drawn)
                continue;
            // Kerning relates a glyph to the one before it; for the first on a line that one is
            // not beside it, and the line would start off its edge.
            if (i > line.begin)
                penX += glyph.kernBefore;
            // Blanks, including the ideographic space U+3000, only move the pen.
            if (glyph.ch != U' ' && glyph.ch != U'\t' && glyph.ch != 0x3000)
                drawGlyph(target, glyph, penX, baseline, stroker, color);
            penX += glyph.advance;
        }
    }
    if (stroker)
        FT_Stroker_Done(stroker);
}

} // namespace host
