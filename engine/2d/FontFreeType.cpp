/*
 * Loads font files through FreeType and renders their characters into bitmaps for atlas pages.
 * create opens a face over shared file bytes, createFontAtlas prepares the chosen characters,
 * getGlyphBitmap renders one character and copyGlyphToPage writes the result into a page. A page
 * pixel is one byte for plain and distance field glyphs, and two bytes, outline then fill, for
 * outlined ones. Faces and strokers belong to one library generation, which the destructor checks
 * before freeing them. FreeType measures in 1/64 pixel, hence the many shifts by 6.
 */
#include "2d/FontFreeType.h"

#include "2d/FontAtlas.h"
#include "base/Log.h"
#include "base/SizeCaps.h"
#include "base/StringUtils.h"
#include "director/Director.h"
#include "io/FileUtils.h"
#include "io/MissingFile.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace gx {

namespace {

// Process-wide: one FreeType library and the bytes of every font file in use. The fonts own
// the bytes; the map only finds them by name, so a font of the game before a soft restart
// never frees what a font of the new game reads.
FT_Library s_library = nullptr;
bool s_initialized = false;
// Faces made under an earlier library are gone with it; their fonts must not free them.
int s_libraryGeneration = 0;

std::unordered_map<std::string, std::weak_ptr<const Data>>& sharedFontData() {
    static std::unordered_map<std::string, std::weak_ptr<const Data>> map;
    return map;
}

// Strokers come from the library's memory but the library does not free them: whatever still
// holds one when the library goes (a label of a scene released after the shutdown) is freed by
// the shutdown.
std::unordered_set<FT_Stroker*>& liveStrokers() {
    // The set holds the addresses of the fonts' _stroker members, so that the shutdown can null
    // them. A font must take its address out before it is destroyed.
    static std::unordered_set<FT_Stroker*> strokers;
    return strokers;
}

bool initFreeType() {
    // A failed start leaves the flag false, so the next call tries again. The generation rises
    // with each successful start and tells fonts of an earlier library from those of the current
    // one.
    if (!s_initialized && FT_Init_FreeType(&s_library) == 0) {
        s_initialized = true;
        ++s_libraryGeneration;
    }
    return s_initialized;
}

float currentContentScale() {
    return Director::currentContentScaleFactor();
}

// Copies rows of a glyph into a page of 512 x 512 pixels, clipping at its edges.
void copyRows(unsigned char* page, int bytesPerPixel, int x, int y, const unsigned char* source, long width,
              long height) {
    const long pageRowBytes = long(FontAtlas::PAGE_SIZE) * bytesPerPixel;
    // The columns to copy are counted in the glyph, not the page. At x = -3 a glyph 10 wide copies
    // columns 3 to 9, landing at page column 0; at x = 508 it copies columns 0 to 3.
    const long firstColumn = std::max(0L, -long(x));
    const long lastColumn = std::min(width, long(FontAtlas::PAGE_SIZE) - x);
    if (lastColumn <= firstColumn)
        return;
    for (long row = 0; row < height; ++row) {
        const long pageRow = y + row;
        if (pageRow < 0 || pageRow >= FontAtlas::PAGE_SIZE)
            continue;
        std::memcpy(page + pageRow * pageRowBytes + (x + firstColumn) * bytesPerPixel,
                    source + (row * width + firstColumn) * bytesPerPixel,
                    size_t(lastColumn - firstColumn) * bytesPerPixel);
    }
}

// One row of the bitmap, top first, whichever way FreeType laid the rows out (a negative
// pitch runs from the bottom row up).
const unsigned char* bitmapRow(const FT_Bitmap& bitmap, unsigned row) {
    // With 3 rows and a pitch of -4, row 0 starts at byte 8 and row 2 at byte 0.
    const size_t stride = size_t(std::abs(bitmap.pitch));
    return bitmap.pitch >= 0 ? bitmap.buffer + row * stride
                             : bitmap.buffer + (bitmap.rows - 1 - row) * stride;
}

// The 8-bit coverage of every pixel mode FreeType renders or keeps in a strike, packed into
// rows of the glyph's width. False for a mode it does not know, or rows shorter than the
// pixels of the width need.
bool toCoverage(const FT_Bitmap& bitmap, GlyphBitmap& glyph) {
    unsigned width = bitmap.width;
    unsigned rows = bitmap.rows;
    size_t rowBytes = 0;
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        rowBytes = (size_t(width) + 7) / 8;
        break;
    case FT_PIXEL_MODE_GRAY2:
        rowBytes = (size_t(width) + 3) / 4;
        break;
    case FT_PIXEL_MODE_GRAY4:
        rowBytes = (size_t(width) + 1) / 2;
        break;
    case FT_PIXEL_MODE_GRAY:
    case FT_PIXEL_MODE_LCD_V:
        rowBytes = width;
        break;
    case FT_PIXEL_MODE_LCD:
        // Three subpixels a pixel, across.
        rowBytes = width;
        // The row length keeps the subpixel count while the width becomes pixels: 30 subpixels
        // need 30 bytes and make 10 pixels.
        width /= 3;
        break;
    case FT_PIXEL_MODE_BGRA:
        rowBytes = size_t(width) * 4;
        break;
    default:
        return false;
    }
    if (bitmap.pixel_mode == FT_PIXEL_MODE_LCD_V)
        rows /= 3; // three subpixels a pixel, down
    // A glyph without pixels, such as a space, is a success and gets no buffer.
    if (width == 0 || rows == 0) {
        glyph.width = long(width);
        glyph.height = long(rows);
        return true;
    }
    if (bitmap.buffer == nullptr || size_t(std::abs(bitmap.pitch)) < rowBytes)
        return false;
    // A gray count of 0 or 1 is taken as 256; 1 would otherwise make the divisor below zero.
    const unsigned grays = bitmap.num_grays > 1 ? bitmap.num_grays : 256;
    glyph.owned.reset(new unsigned char[size_t(width) * rows]);
    unsigned char* out = glyph.owned.get();
    for (unsigned y = 0; y < rows; ++y) {
        const unsigned char* row = bitmapRow(bitmap, bitmap.pixel_mode == FT_PIXEL_MODE_LCD_V ? y * 3 : y);
        for (unsigned x = 0; x < width; ++x) {
            unsigned value = 0;
            switch (bitmap.pixel_mode) {
            case FT_PIXEL_MODE_MONO:
                // The leftmost pixel is the highest bit: pixel 10 is in byte 1, shifted right by 7
                // - 2 = 5.
                value = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
                break;
            case FT_PIXEL_MODE_GRAY2:
                // Four pixels a byte, leftmost in the high bits. Multiplying by 85 spreads 0 to 3
                // over 0 to 255.
                value = ((row[x / 4] >> (6 - 2 * (x % 4))) & 3) * 85;
                break;
            case FT_PIXEL_MODE_GRAY4:
                // Two pixels a byte, the left one in the high half. Multiplying by 17 takes the
                // top value 15 to 255.
                value = ((row[x / 2] >> (4 - 4 * (x % 2))) & 15) * 17;
                break;
            case FT_PIXEL_MODE_GRAY:
                // Fewer gray levels are stretched to the full range: with 17 levels, 16 becomes 16
                // * 255 / 16 = 255. The minimum caps a value above the declared range.
                value = grays == 256 ? row[x] : std::min(255u, row[x] * 255u / (grays - 1));
                break;
            case FT_PIXEL_MODE_LCD:
                value = (row[3 * x] + row[3 * x + 1] + row[3 * x + 2]) / 3;
                break;
            case FT_PIXEL_MODE_LCD_V:
                // Pixel row y averages bitmap rows 3y, 3y + 1 and 3y + 2, so row 2 reads rows 6, 7
                // and 8.
                value = (row[x] + bitmapRow(bitmap, y * 3 + 1)[x] + bitmapRow(bitmap, y * 3 + 2)[x]) / 3;
                break;
            default: // BGRA, premultiplied: the coverage is the alpha
                value = row[4 * x + 3];
                break;
            }
            *out++ = static_cast<unsigned char>(value);
        }
    }
    glyph.width = long(width);
    glyph.height = long(rows);
    glyph.data = glyph.owned.get();
    return true;
}

} // namespace

FontFreeType* FontFreeType::create(const std::string& fontName, float fontSize, GlyphCollection glyphs,
                                   const std::string& customGlyphs, bool distanceFieldEnabled,
                                   float outline) {
    auto* font = new FontFreeType(distanceFieldEnabled, outline);
    font->_usedGlyphs = glyphs;
    if (glyphs == GlyphCollection::CUSTOM)
        font->_customGlyphs = customGlyphs;
    // The font is not in the autorelease pool yet, so it is deleted directly; the destructor
    // undoes whatever part of the loading had succeeded.
    if (!font->loadFontFace(fontName, fontSize)) {
        delete font;
        return nullptr;
    }
    font->autorelease();
    return font;
}

void FontFreeType::shutdownFreeType() {
    if (!s_initialized)
        return;
    // Strokers are freed first because their memory comes from the library that is closed next.
    // Faces need no loop, since closing the library frees them.
    for (FT_Stroker* stroker : liveStrokers()) {
        FT_Stroker_Done(*stroker);
        *stroker = nullptr;
    }
    liveStrokers().clear();
    FT_Done_FreeType(s_library);
    s_library = nullptr;
    // Only the weak entries go; fonts that are still alive keep their bytes.
    sharedFontData().clear();
    s_initialized = false;
}

size_t FontFreeType::getSharedFontDataCount() {
    size_t count = 0;
    // Expired entries can remain in the map, so its size alone would count too many.
    for (const auto& entry : sharedFontData())
        count += entry.second.expired() ? 0 : 1;
    return count;
}

FontFreeType::FontFreeType(bool distanceFieldEnabled, float outline)
    : _encoding(FT_ENCODING_UNICODE), _distanceFieldEnabled(distanceFieldEnabled) {
    // Without an outline no stroker is made. If making one fails, _outlineSize stays set and
    // renderOutline returns null for the missing stroker.
    if (outline > 0.0f) {
        _outlineSize = outline * currentContentScale();
        if (initFreeType() && FT_Stroker_New(s_library, &_stroker) == 0) {
            liveStrokers().insert(&_stroker);
            _libraryGeneration = s_libraryGeneration;
            // The radius is in 1/64 pixel: an outline of 2 at content scale 1.5 is 3 pixels,
            // passed as 192.
            FT_Stroker_Set(_stroker, FT_Fixed(_outlineSize * 64), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
        }
    }
}

FontFreeType::~FontFreeType() {
    // Harmless when no stroker was registered, and needed when one was, or the shutdown would
    // write through a dead address.
    liveStrokers().erase(&_stroker);
    // After a shutdown, or a shutdown and a new start, the handles are already freed, and freeing
    // them again would corrupt memory.
    if (s_initialized && _libraryGeneration == s_libraryGeneration) {
        if (_stroker)
            FT_Stroker_Done(_stroker);
        if (_face)
            FT_Done_Face(_face);
    }
    // The face is done with the bytes; the name's entry goes once no font holds them.
    _bytes.reset();
    auto& shared = sharedFontData();
    auto found = shared.find(_fontName);
    if (found != shared.end() && found->second.expired())
        shared.erase(found);
}

bool FontFreeType::loadFontFace(const std::string& fontName, float fontSize) {
    _fontName = fontName;
    // The reference stays valid while the file is read, because an unordered_map does not move its
    // elements.
    std::weak_ptr<const Data>& shared = sharedFontData()[fontName];
    _bytes = shared.lock();
    // The bytes are read only when no living font holds them. A failed read is not remembered for
    // long: its entry expires with the rejected font and the destructor removes it.
    if (!_bytes) {
        _bytes = std::make_shared<const Data>(FileUtils::getInstance()->getDataFromFile(fontName));
        shared = _bytes;
        if (_bytes->isNull())
            MissingFile::noteIfAbsent(fontName, "font", "Label");
    }
    const Data& bytes = *_bytes;
    if (bytes.isNull() || !initFreeType())
        return false;

    FT_Face face = nullptr;
    // FreeType does not copy the buffer but reads from it as long as the face exists, which is why
    // the font holds _bytes until the face is closed.
    if (FT_New_Memory_Face(s_library, bytes.getBytes(), FT_Long(bytes.getSize()), 0, &face) != 0)
        return false;
    // Stored before the remaining checks, so that a later failure still closes the face in the
    // destructor.
    _face = face;
    _libraryGeneration = s_libraryGeneration;

    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        // Faces without a Unicode map (GB2312-only Chinese fonts) use their first real one.
        FT_Encoding encoding = FT_ENCODING_NONE;
        for (int i = 0; i < face->num_charmaps; ++i) {
            if (face->charmaps[i]->encoding != FT_ENCODING_NONE) {
                encoding = face->charmaps[i]->encoding;
                break;
            }
        }
        if (encoding == FT_ENCODING_NONE || FT_Select_Charmap(face, encoding) != 0)
            return false;
        _encoding = encoding;
    }

    // A glyph taller than the largest texture fits no atlas, and a size past a long (or NaN)
    // does not convert to FreeType's fixed point.
    const float pixels = fontSize * currentContentScale();
    if (!(pixels >= 0.0f && pixels <= float(SizeCaps::kTextureSide))) {
        log("FontFreeType: %s at size %g is past the largest glyph of %u pixels", fontName.c_str(),
            double(fontSize), SizeCaps::kTextureSide);
        return false;
    }
    // At 72 dots per inch one point is one pixel, so the size needs only the factor 64: 24 at
    // content scale 2 is 48 pixels, or 3072.
    const auto size = FT_F26Dot6(pixels * 64.0f);
    if (FT_Set_Char_Size(face, size, size, 72, 72) != 0)
        return false;
    // The descender is negative below the baseline, so subtracting it adds: 1216 and -320 give
    // 1536, a line height of 24.
    _lineHeight = int((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    return true;
}

std::u32string FontFreeType::glyphCollectionText() const {
    std::u32string text;
    switch (_usedGlyphs) {
    case GlyphCollection::DYNAMIC:
        break;
    case GlyphCollection::PRINTABLE_ASCII:
    case GlyphCollection::LATIN1:
        // Printable ASCII makes 95 characters; Latin 1 adds the 94 from 0xa1 to 0xfe, leaving out
        // the control codes and the no-break space between the ranges.
        for (char32_t c = 0x20; c <= 0x7e; ++c)
            text += c;
        if (_usedGlyphs == GlyphCollection::LATIN1)
            for (char32_t c = 0xa1; c <= 0xfe; ++c)
                text += c;
        break;
    case GlyphCollection::CUSTOM:
        // Text that is not valid UTF-8 prepares nothing, rather than the part decoded before the
        // error.
        if (!StringUtils::UTF8ToUTF32(_customGlyphs, text))
            text.clear();
        break;
    }
    return text;
}

FontAtlas* FontFreeType::createFontAtlas() {
    // The atlas is made once; later calls return the same pointer and do not prepare the
    // characters again. An empty text, as for DYNAMIC, leaves the new atlas without prepared
    // letters.
    if (!_fontAtlas) {
        _fontAtlas = new FontAtlas(*this);
        const std::u32string text = glyphCollectionText();
        if (!text.empty())
            _fontAtlas->prepareLetterDefinitions(text);
    }
    return _fontAtlas;
}

GlyphBitmap FontFreeType::getGlyphBitmap(std::uint64_t code) {
    GlyphBitmap glyph;
    FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;
    // Hinting would bend the shape to the pixel grid of this one size, while a distance field is
    // meant to be drawn at others.
    if (_distanceFieldEnabled)
        flags |= FT_LOAD_NO_HINTING;
    if (!_face || FT_Load_Char(_face, FT_ULong(code), flags) != 0)
        return glyph;

    const FT_GlyphSlot slot = _face->glyph;
    const FT_Glyph_Metrics& metrics = slot->metrics;
    // FreeType measures the top edge upward from the baseline and the rectangle runs downward,
    // hence the minus sign: a top of 640 gives y = -10.
    glyph.rect = Rect(float(metrics.horiBearingX >> 6), float(-(metrics.horiBearingY >> 6)),
                      float(metrics.width >> 6), float(metrics.height >> 6));
    glyph.xAdvance = int(metrics.horiAdvance >> 6);
    const FT_Bitmap& bitmap = slot->bitmap;
    // Tightly packed 8-bit rows are passed on without a copy. The data then belongs to the face's
    // glyph slot and is valid only until the next character is loaded, so a caller must use it
    // before that.
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays == 256 &&
        bitmap.pitch == int(bitmap.width)) {
        glyph.width = long(bitmap.width);
        glyph.height = long(bitmap.rows);
        glyph.data = bitmap.buffer;
    } else if (!toCoverage(bitmap, glyph)) {
        // A strike in a mode this does not know, or rows shorter than their pixels: no glyph
        // rather than bytes read past FreeType's rows.
        log("FontFreeType: %s: the glyph %llu comes in pixel mode %d (%u x %u, pitch %d), which is "
            "not read; it is left out",
            _fontName.c_str(), static_cast<unsigned long long>(code), int(bitmap.pixel_mode), bitmap.width,
            bitmap.rows, bitmap.pitch);
        GlyphBitmap refused;
        refused.rect.origin = glyph.rect.origin;
        return refused;
    }
    // A glyph without pixels needs no outline but keeps its advance, so a space still moves the
    // pen.
    if (_outlineSize <= 0.0f || glyph.width == 0 || glyph.height == 0)
        return glyph;

    // The outline render loads the glyph again, so the coverage is copied first.
    const long glyphWidth = glyph.width, glyphHeight = glyph.height;
    std::vector<unsigned char> copy(glyph.data, glyph.data + glyphWidth * glyphHeight);
    long box[4];
    long outlineWidth = 0, outlineRows = 0;
    std::unique_ptr<unsigned char[]> outline = renderOutline(code, box, outlineWidth, outlineRows);
    if (!outline) {
        GlyphBitmap failed;
        failed.rect.origin = glyph.rect.origin;
        return failed;
    }

    const long glyphMinX = long(glyph.rect.origin.x);
    const long glyphMaxX = glyphMinX + glyphWidth;
    const long glyphMaxY = -long(glyph.rect.origin.y);
    const long glyphMinY = glyphMaxY - glyphHeight;
    // Boxes are compared with y upward. A glyph from x 1 to 9 and y 0 to 10 with an outline box
    // from -1 to 11 and -2 to 12 gives minX -1, maxY 12, width 12 and height 14.
    const long outlineMinX = box[0] >> 6, outlineMaxX = box[2] >> 6;
    const long outlineMinY = box[1] >> 6, outlineMaxY = box[3] >> 6;
    const long minX = std::min(glyphMinX, outlineMinX);
    const long maxY = std::max(glyphMaxY, outlineMaxY);
    const long width = std::max(glyphMaxX, outlineMaxX) - minX;
    const long height = maxY - std::min(glyphMinY, outlineMinY);

    GlyphBitmap composed;
    // Adding the outline size makes up for the taller box: with an outline of 2 and maxY 12, y is
    // -10, as for the plain glyph whose top is at 10.
    composed.rect = Rect(float(minX), _outlineSize - float(maxY), float(width), float(height));
    composed.xAdvance = glyph.xAdvance;
    composed.width = width;
    composed.height = height;
    if (width <= 0 || height <= 0)
        return composed;
    // Two bytes a pixel, all zero at first, so pixels that neither the outline nor the glyph
    // covers stay transparent.
    composed.owned.reset(new unsigned char[size_t(width * height * 2)]());
    auto put = [&](long x, long y, int channel, unsigned char value) {
        if (x >= 0 && x < width && y >= 0 && y < height)
            composed.owned[size_t((y * width + x) * 2 + channel)] = value;
    };
    // Both loops shift their bitmap into the common box and flip to rows from the top. With the
    // numbers above, the outline starts at (0, 0) in channel 0 and the glyph at (2, 2) in channel
    // 1.
    for (long y = 0; y < outlineRows; ++y)
        for (long x = 0; x < outlineWidth; ++x)
            put(x + outlineMinX - minX, y + maxY - outlineMaxY, 0, outline[size_t(y * outlineWidth + x)]);
    for (long y = 0; y < glyphHeight; ++y)
        for (long x = 0; x < glyphWidth; ++x)
            put(x + glyphMinX - minX, y + maxY - glyphMaxY, 1, copy[size_t(y * glyphWidth + x)]);
    composed.data = composed.owned.get();
    return composed;
}

std::unique_ptr<unsigned char[]> FontFreeType::renderOutline(std::uint64_t code, long box[4], long& width,
                                                             long& rows) {
    // Embedded bitmaps are turned off because only a vector shape can be stroked. A font that has
    // no outline for the character fails here.
    if (FT_Load_Char(_face, FT_ULong(code), FT_LOAD_NO_BITMAP) != 0 ||
        _face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || !_stroker)
        return nullptr;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(_face->glyph, &glyph) != 0)
        return nullptr;
    // The arguments 0 and 1 pick the outer border and let the stroked glyph replace the old one,
    // which FreeType then frees.
    FT_Glyph_StrokeBorder(&glyph, _stroker, 0, 1);

    std::unique_ptr<unsigned char[]> bitmap;
    if (glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
        FT_BBox bbox;
        // The box is rounded outward to whole pixels but still counted in 1/64, so the shifts
        // below lose nothing.
        FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &bbox);
        box[0] = long(bbox.xMin);
        box[1] = long(bbox.yMin);
        box[2] = long(bbox.xMax);
        box[3] = long(bbox.yMax);
        width = long((bbox.xMax - bbox.xMin) >> 6);
        rows = long((bbox.yMax - bbox.yMin) >> 6);
        // At least one byte is allocated, so an empty outline still returns a buffer and null
        // means failure.
        bitmap.reset(new unsigned char[size_t(std::max(1L, width * rows))]());
        // Moves the shape's lower left corner to the origin; otherwise parts with negative
        // coordinates would fall outside the bitmap.
        FT_Outline_Translate(outline, -bbox.xMin, -bbox.yMin);
        FT_Bitmap target;
        std::memset(&target, 0, sizeof(target));
        target.rows = unsigned(rows);
        target.width = unsigned(width);
        // A positive pitch makes the rasterizer store the top row first, the order in which
        // getGlyphBitmap reads the outline.
        target.pitch = int(width);
        target.buffer = bitmap.get();
        target.pixel_mode = FT_PIXEL_MODE_GRAY;
        target.num_grays = 256;
        FT_Raster_Params params;
        std::memset(&params, 0, sizeof(params));
        params.source = outline;
        params.target = &target;
        params.flags = FT_RASTER_FLAG_AA;
        if (width > 0 && rows > 0)
            FT_Outline_Render(s_library, outline, &params);
    }
    // The glyph is a copy separate from the face's slot, so it has to be freed here.
    FT_Done_Glyph(glyph);
    return bitmap;
}

void FontFreeType::copyGlyphToPage(unsigned char* page, int x, int y, const unsigned char* bitmap, long width,
                                   long height) const {
    if (!page || !bitmap || width <= 0 || height <= 0)
        return;
    // The distance map is wider and higher than the bitmap by the spread on each side, so x and y
    // are the corner of the padded map, not of the glyph itself.
    if (_distanceFieldEnabled) {
        const std::vector<unsigned char> map = makeDistanceMap(bitmap, width, height);
        copyRows(page, 1, x, y, map.data(), width + 2 * DISTANCE_MAP_SPREAD,
                 height + 2 * DISTANCE_MAP_SPREAD);
    } else if (_outlineSize > 0.0f) {
        copyRows(page, 2, x, y, bitmap, width, height);
    } else {
        copyRows(page, 1, x, y, bitmap, width, height);
    }
}

std::vector<int> FontFreeType::getHorizontalKerningForText(const std::u32string& text) const {
    if (!_face || text.empty())
        return {};
    // The result has one entry per character: entry i is the adjustment between i - 1 and i, and
    // the first stays 0. A face without a kerning table gives zeros.
    std::vector<int> kernings(text.size(), 0);
    if (FT_HAS_KERNING(_face))
        for (size_t i = 1; i < text.size(); ++i)
            kernings[i] = getKerningForPair(text[i - 1], text[i]);
    return kernings;
}

int FontFreeType::getKerningForPair(char32_t first, char32_t second) const {
    if (!_face)
        return 0;
    const FT_UInt firstIndex = FT_Get_Char_Index(_face, first);
    const FT_UInt secondIndex = FT_Get_Char_Index(_face, second);
    // Index 0 is the font's missing glyph, which has no meaningful pairs.
    if (firstIndex == 0 || secondIndex == 0)
        return 0;
    FT_Vector kerning;
    if (FT_Get_Kerning(_face, firstIndex, secondIndex, FT_KERNING_DEFAULT, &kerning) != 0)
        return 0;
    // From 1/64 pixel to whole pixels: -128 moves the second character 2 pixels closer.
    return int(kerning.x >> 6);
}

int FontFreeType::getFontAscender() const {
    return _face ? int(_face->size->metrics.ascender >> 6) : 0;
}

} // namespace gx
