#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "2d/Font.h"
#include "2d/TTFConfig.h"
#include "math/Rect.h"

struct FT_FaceRec_;
struct FT_StrokerRec_;

namespace gx {

class Data;

// A glyph rendered for the atlas. Plain glyphs point into FreeType's slot (valid until the
// face loads the next glyph); outlined glyphs are composed into owned memory of two bytes
// a pixel, outline coverage first.
struct GlyphBitmap {
    const unsigned char* data = nullptr;
    std::unique_ptr<unsigned char[]> owned;
    long width = 0;
    long height = 0;
    Rect rect; // origin and size in pixels against the pen and the baseline
    int xAdvance = 0;
};

// A TrueType (or other FreeType-readable) font at one pixel size: single glyphs as 8-bit
// coverage, optionally with an outline around them or turned into a distance field when
// copied into an atlas page, and kerning. A font file is read once and shared by every
// font of the same name. Main thread only.
// (FontFreeType.cpp: faces, glyphs, kerning; FontFreeTypeDistanceMap.cpp: the distance field.)
class FontFreeType : public Font {
public:
    // Pixels of field around a distance-field glyph on each side.
    static constexpr int DISTANCE_MAP_SPREAD = 3;

    // Autoreleased; null when the file cannot be read, the face cannot be opened, it has
    // no usable character map or the size cannot be set. customGlyphs counts only for CUSTOM.
    static FontFreeType* create(const std::string& fontName, float fontSize, GlyphCollection glyphs,
                                const std::string& customGlyphs, bool distanceFieldEnabled, float outline);
    // Frees the library and the shared font bytes (Director teardown).
    static void shutdownFreeType();
    // How many font files are held in memory now.
    static size_t getSharedFontDataCount();

    ~FontFreeType() override;

    FontAtlas* createFontAtlas() override;
    std::vector<int> getHorizontalKerningForText(const std::u32string& text) const override;
    int getFontMaxHeight() const override { return _lineHeight; }

    // code is a Unicode character, or a GBK code for a face with a GB2312 map. No data
    // (size 0, advance 0) when the glyph cannot be loaded or outlined.
    GlyphBitmap getGlyphBitmap(std::uint64_t code);
    // Writes the glyph into a 512-pixel-wide page at (x, y): a distance map of
    // (width + 6) x (height + 6) bytes, two-byte pixels with an outline, else one byte.
    // Nothing lands outside the 512 x 512 page.
    void copyGlyphToPage(unsigned char* page, int x, int y, const unsigned char* bitmap, long width,
                         long height) const;
    int getKerningForPair(char32_t first, char32_t second) const;
    int getFontAscender() const;

    // FreeType's encoding tag of the selected character map.
    std::uint32_t getEncoding() const { return _encoding; }
    float getOutlineSize() const { return _outlineSize; }
    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    const std::string& getFontName() const { return _fontName; }
    GlyphCollection getUsedGlyphs() const { return _usedGlyphs; }

    // The distance map of a w x h coverage bitmap: (w + 6) x (h + 6) bytes, 128 on the
    // glyph's edge, 16 steps a pixel, brighter inside.
    static std::vector<unsigned char> makeDistanceMap(const unsigned char* bitmap, long width, long height);

private:
    FontFreeType(bool distanceFieldEnabled, float outline);
    bool loadFontFace(const std::string& fontName, float fontSize);
    // The outline around the glyph and its grid-fitted box in 26.6 units; null without one.
    std::unique_ptr<unsigned char[]> renderOutline(std::uint64_t code, long box[4], long& width, long& rows);
    std::u32string glyphCollectionText() const;

    FT_FaceRec_* _face = nullptr;
    FT_StrokerRec_* _stroker = nullptr;
    std::uint32_t _encoding;
    std::string _fontName;
    bool _distanceFieldEnabled = false;
    float _outlineSize = 0.0f;
    int _lineHeight = 0;
    FontAtlas* _fontAtlas = nullptr; // not retained: the atlas holds the font
    GlyphCollection _usedGlyphs = GlyphCollection::LATIN1;
    std::string _customGlyphs;
    // Shared with every font of the same file; the face reads them while the font lives.
    std::shared_ptr<const Data> _bytes;
    int _libraryGeneration = 0;

    // The atlas forgets itself here when it goes, so a font that outlives it makes a new one.
    friend class FontAtlas;
};

} // namespace gx
