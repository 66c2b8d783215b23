/*
 * Packs glyph images into texture pages and records where each character lies. For a TrueType
 * font, prepareLetterDefinitions finds characters without a definition, turns them into the face's
 * codes, copies their bitmaps into the page held in memory at a moving pen position and uploads
 * the changed rows. getLetterDefinitionForChar only reads the map, so a text must be prepared
 * before its letters are looked up. Other fonts supply their definitions and pages through
 * addLetterDefinition and addTexture.
 */
#include "2d/FontAtlas.h"

#include "2d/FontFreeType.h"
#include "base/Log.h"
#include "director/Director.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerCustom.h"
#include "io/ResourceManager.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <iconv.h>

#include <algorithm>
#include <cstring>

namespace gx {

const char* const FontAtlas::EVENT_PURGE_FONTATLAS = "__gx_PURGE_FONTATLAS";
const char* const FontAtlas::EVENT_RESET_FONTATLAS = "__gx_RESET_FONTATLAS";

namespace {

constexpr int kPageBytes = FontAtlas::PAGE_SIZE * FontAtlas::PAGE_SIZE;
// iconv_open reports failure with this value and not with null.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

float atlasContentScaleFactor() {
    return Director::currentContentScaleFactor();
}

// A page holds one byte a pixel, two with an outline (the glyph and its outline).
PixelFormat pageFormatOf(const std::vector<unsigned char>& pageData) {
    // One byte a pixel makes 262144 bytes, two make 524288; the buffer's size alone decides the
    // format.
    return pageData.size() == size_t(2 * kPageBytes) ? PixelFormat::AI88 : PixelFormat::A8;
}

// The whole page into the texture, in the page's own format.
void uploadPage(Texture2D* texture, const std::vector<unsigned char>& pageData) {
    texture->initWithData(pageData.data(), ssize_t(pageData.size()), pageFormatOf(pageData),
                          FontAtlas::PAGE_SIZE, FontAtlas::PAGE_SIZE,
                          Size(FontAtlas::PAGE_SIZE, FontAtlas::PAGE_SIZE));
}

} // namespace

FontAtlas::FontAtlas(Font& font) : _font(&font) {
    _font->retain();
    // Null for the other font kinds; the rest of the class tests this pointer to tell them apart.
    // Those atlases start with no page and a line height of 0.
    _fontFreeType = dynamic_cast<FontFreeType*>(_font);
    if (_fontFreeType) {
        _lineHeight = float(_font->getFontMaxHeight());
        _fontAscender = _fontFreeType->getFontAscender();
        // One extra pixel on each side of a glyph.
        _letterEdgeExtend = 2;
        if (_fontFreeType->isDistanceFieldEnabled())
            _letterPadding = 2 * FontFreeType::DISTANCE_MAP_SPREAD;
        // Comes after the line height is set, because reinit adds the outline to it.
        reinit();
    }
}

FontAtlas::~FontAtlas() {
    // The listener's callback holds a bare pointer to this atlas, so it has to be removed before
    // the atlas goes away.
    if (_downloadListener && _downloadDispatcher)
        _downloadDispatcher->removeEventListener(_downloadListener.get());
    // The font's back pointer is cleared only if it still names this atlas, and before the release
    // below, which may destroy the font.
    if (_fontFreeType && _fontFreeType->_fontAtlas == this)
        _fontFreeType->_fontAtlas = nullptr;
    _font->release();
    for (auto& page : _atlasTextures)
        page.second->release();
    if (_converter)
        iconv_close(static_cast<iconv_t>(_converter));
}

// Needs a TrueType font, as _fontFreeType is used without a test. The outline counts above and
// below the line: height 30 with outline 2 becomes 34.
void FontAtlas::reinit() {
    const bool outlined = _fontFreeType->getOutlineSize() > 0.0f;
    if (outlined)
        _lineHeight += 2.0f * _fontFreeType->getOutlineSize();
    _currentPageData.assign(size_t(outlined ? 2 * kPageBytes : kPageBytes), 0);
    Texture2D* texture = new Texture2D();
    uploadPage(texture, _currentPageData);
    // The map takes over the one reference; an old page 0 is reset's to release.
    _atlasTextures[0] = texture;
}

void FontAtlas::reset() {
    for (auto& page : _atlasTextures)
        page.second->release();
    // The map holds bare pointers, so its entries are released before they are dropped.
    _atlasTextures.clear();
    _currentLineHeight = 0;
    _currentPage = 0;
    _currentPageOrigX = 0.0f;
    _currentPageOrigY = 0.0f;
    // The old definitions point into pages that are gone; without them, each character is rendered
    // again when next asked for.
    _letterDefinitions.clear();
    // reinit adds the outline to the line height again, so it starts from the font's.
    _lineHeight = float(_font->getFontMaxHeight());
    reinit();
}

void FontAtlas::purgeTextures() {
    if (!_fontFreeType)
        return;
    // The fresh page exists before the events go out, so a listener can prepare letters again
    // right away.
    reset();
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->dispatchCustomEvent(EVENT_PURGE_FONTATLAS, this);
    dispatcher->dispatchCustomEvent(EVENT_RESET_FONTATLAS, this);
}

// Keeps the order of first appearance and drops repeats: "abca" with b already defined gives a and
// c. For an encoding other than the two handled here the result is empty, so nothing is rendered.
// Needs a TrueType font.
std::vector<std::pair<char32_t, std::uint64_t>> FontAtlas::collectNewCharacters(const std::u32string& text) {
    std::u32string fresh;
    for (char32_t c : text)
        if (_letterDefinitions.find(c) == _letterDefinitions.end() && fresh.find(c) == std::u32string::npos)
            fresh += c;
    std::vector<std::pair<char32_t, std::uint64_t>> result;
    if (fresh.empty())
        return result;
    const std::uint32_t encoding = _fontFreeType->getEncoding();
    if (encoding == FT_ENCODING_PRC) { // GB2312 maps: the face knows characters by GBK code
        const std::vector<std::uint64_t> codes = convertToGbkCodes(fresh);
        for (size_t i = 0; i < fresh.size(); ++i)
            result.emplace_back(fresh[i], codes[i]);
    } else if (encoding == FT_ENCODING_UNICODE) {
        for (char32_t c : fresh)
            result.emplace_back(c, c);
    }
    return result;
}

std::vector<std::uint64_t> FontAtlas::convertToGbkCodes(const std::u32string& characters) {
    const size_t n = characters.size();
    // Two bytes a character is the longest GBK code; iconv stops at the end of the buffer.
    std::vector<char> gbk(2 * n, 0);
    if (!_converterTried) {
        // Tried once: a platform without the conversion gives code 0 for every wide character.
        _converterTried = true;
        iconv_t converter = iconv_open("GBK//TRANSLIT", "UTF-32LE");
        if (converter != kNoConverter)
            _converter = converter;
    }
    if (_converter) {
        std::vector<char> utf32(4 * n);
        // The bytes are laid out low first to match UTF-32LE whatever the machine's own order:
        // U+4E2D becomes 2D 4E 00 00.
        for (size_t i = 0; i < n; ++i)
            for (int b = 0; b < 4; ++b)
                utf32[4 * i + size_t(b)] = char((characters[i] >> (8 * b)) & 0xff);
        char* in = utf32.data();
        size_t inLeft = utf32.size();
        char* out = gbk.data();
        size_t outLeft = gbk.size();
        iconv(static_cast<iconv_t>(_converter), &in, &inLeft, &out, &outLeft);
        // A call with null buffers puts the converter back in its initial state, so the next text
        // does not depend on this one.
        iconv(static_cast<iconv_t>(_converter), nullptr, nullptr, nullptr, nullptr);
    }
    std::vector<std::uint64_t> codes(n, 0);
    // p walks the converted bytes in step with the characters: one byte below 256, two otherwise.
    // For "a" and U+4E2D (GBK D6 D0) the codes are 97 and 214 * 256 + 208 = 54992, and p goes 0,
    // 1, 3.
    size_t p = 0;
    for (size_t i = 0; i < n; ++i) {
        if (characters[i] < 256) {
            codes[i] = characters[i];
            p += 1;
        } else {
            // A character the conversion skipped shifts the rest: bytes past the end read as 0.
            const unsigned high = p < gbk.size() ? static_cast<unsigned char>(gbk[p]) : 0;
            const unsigned low = p + 1 < gbk.size() ? static_cast<unsigned char>(gbk[p + 1]) : 0;
            codes[i] = high * 256 + low;
            p += 2;
        }
    }
    return codes;
}

// Uploads _currentPageData as it stands, so the caller clears it first for a blank page. The
// caller also takes over the new texture's reference.
Texture2D* FontAtlas::makePageTexture() {
    Texture2D* texture = new Texture2D();
    if (_antialiasEnabled)
        texture->setAntiAliasTexParameters();
    else
        texture->setAliasTexParameters();
    uploadPage(texture, _currentPageData);
    return texture;
}

void FontAtlas::updateTextureContent(int page, int startY, int rows) {
    Texture2D* texture = getTexture(page);
    if (!texture || rows <= 0)
        return;
    // A script can draw a text into a page's texture (Texture2D:initWithString), which gives it
    // another format and size: rows of this page sent into it would be read as that format's,
    // past the end of the page. The whole page goes up again instead, as the atlas made it.
    if (texture->getPixelFormat() != pageFormatOf(_currentPageData) ||
        texture->getPixelsWide() != PAGE_SIZE || texture->getPixelsHigh() != PAGE_SIZE) {
        uploadPage(texture, _currentPageData);
        return;
    }
    // A row is 512 bytes, or 1024 with an outline, so startY 40 begins at byte 20480 or 40960.
    const size_t rowBytes = _currentPageData.size() / PAGE_SIZE;
    texture->updateWithData(_currentPageData.data() + size_t(startY) * rowBytes, 0, startY, PAGE_SIZE, rows);
}

// Fills a page in lines from left to right, opening a new page when the next line may not fit.
// True means that definitions were added, even if none of them has an image.
bool FontAtlas::prepareLetterDefinitions(const std::u32string& text) {
    if (!_fontFreeType)
        return false;
    const auto fresh = collectNewCharacters(text);
    if (fresh.empty())
        return false;

    const int halfPadding = _letterPadding / 2;
    const int halfExtend = _letterEdgeExtend / 2;
    const float scale = atlasContentScaleFactor();
    // The first row to upload is the top of the line still being filled, since new glyphs may join
    // it.
    int startY = int(_currentPageOrigY);

    for (const auto& entry : fresh) {
        LetterDefinition definition;
        GlyphBitmap glyph = _fontFreeType->getGlyphBitmap(entry.second);
        if (glyph.data && glyph.width >= 1 && glyph.height >= 1) {
            definition.valid = true;
            // The cell is larger than the glyph by the padding and the extend, and the offsets
            // move back by half of each so the glyph stays in place. Without distance fields, a 20
            // x 24 glyph gets a 22 x 26 cell and an offset one pixel less.
            definition.width = glyph.rect.size.width + float(_letterPadding + _letterEdgeExtend);
            definition.height = glyph.rect.size.height + float(_letterPadding + _letterEdgeExtend);
            definition.offsetX = glyph.rect.origin.x - float(halfPadding + halfExtend);
            definition.offsetY = glyph.rect.origin.y + float(_fontAscender - halfPadding - halfExtend);

            // The pen wraps when the cell would cross the right edge: 500 + 22 is past 512. Only
            // here can the page change, so the test uses the full line height and not this
            // glyph's, leaving room for taller glyphs later in the line.
            if (_currentPageOrigX + definition.width > PAGE_SIZE) {
                _currentPageOrigY += float(_currentLineHeight);
                _currentLineHeight = 0;
                _currentPageOrigX = 0.0f;
                if (_currentPageOrigY + _lineHeight + float(_letterPadding + _letterEdgeExtend) >=
                    PAGE_SIZE) {
                    // The finished page is uploaded before the buffer is cleared, because the
                    // buffer is reused for the next page.
                    updateTextureContent(_currentPage, startY, PAGE_SIZE - startY);
                    _currentPageOrigY = 0.0f;
                    std::fill(_currentPageData.begin(), _currentPageData.end(), 0);
                    ++_currentPage;
                    _atlasTextures[_currentPage] = makePageTexture();
                    // On the new page everything from row 0 on is new.
                    startY = 0;
                }
            }
            const int cellHeight = int(glyph.height) + _letterPadding + _letterEdgeExtend;
            // The tallest cell so far decides where the next line starts.
            _currentLineHeight = std::max(_currentLineHeight, cellHeight);
            _fontFreeType->copyGlyphToPage(
                _currentPageData.data(), int(_currentPageOrigX + float(halfExtend)),
                int(_currentPageOrigY + float(halfExtend)), glyph.data, glyph.width, glyph.height);
            definition.u = _currentPageOrigX;
            definition.v = _currentPageOrigY;
            definition.textureId = _currentPage;
            // The pen moves in pixels, with one free column between cells, so it has to be
            // advanced before the width is turned into points. With the pen at 100, a cell 22 wide
            // and scale 2, u becomes 50, the width 11 and the pen 123.
            _currentPageOrigX += definition.width + 1.0f;
            definition.u /= scale;
            definition.v /= scale;
            definition.width /= scale;
            definition.height /= scale;
        } else {
            // A character without an image, such as a space, counts as valid only if it moves the
            // pen.
            definition.valid = glyph.xAdvance != 0;
            _currentPageOrigX += 1.0f;
        }
        definition.xAdvance = glyph.xAdvance;
        // Stored even when invalid, so the character is not looked up in the font again for each
        // text.
        _letterDefinitions[entry.first] = definition;
    }
    // Covers the rows from startY to the bottom of the current line: with startY 26, the pen at
    // row 52 and line height 26, that is 52 rows.
    updateTextureContent(_currentPage, startY, int(_currentPageOrigY) - startY + _currentLineHeight);
    return true;
}

bool FontAtlas::getLetterDefinitionForChar(char32_t character, LetterDefinition& out) const {
    auto found = _letterDefinitions.find(character);
    if (found == _letterDefinitions.end())
        return false;
    // A known but invalid character still fills out, although the result is false.
    out = found->second;
    return out.valid;
}

void FontAtlas::addLetterDefinition(char32_t character, const LetterDefinition& definition) {
    _letterDefinitions[character] = definition;
}

void FontAtlas::scaleLetterDefinitions(float factor) {
    for (auto& entry : _letterDefinitions) {
        LetterDefinition& d = entry.second;
        d.width *= factor;
        d.height *= factor;
        d.offsetX *= factor;
        d.offsetY *= factor;
        // Truncation loses the fraction: 7 times 0.5 gives 3, and doubling that gives 6, so
        // scaling back does not restore the old advance. The u and v above stay as they are,
        // because the glyph does not move in its page.
        d.xAdvance = int(float(d.xAdvance) * factor);
    }
}

void FontAtlas::addTexture(Texture2D* texture, int index) {
    if (!texture) {
        log("FontAtlas::addTexture: the texture is null");
        return;
    }
    // Retained before the old page is released, so adding the same texture again cannot destroy it
    // in between.
    texture->retain();
    Texture2D*& page = _atlasTextures[index];
    // The page it replaces was retained when it came in.
    if (page)
        page->release();
    page = texture;
}

Texture2D* FontAtlas::getTexture(int index) const {
    // Looks up with find because the index operator would insert a null page, which reset and the
    // destructor would then try to release.
    auto found = _atlasTextures.find(index);
    return found == _atlasTextures.end() ? nullptr : found->second;
}

// One image is awaited at a time: a second call removes the earlier listener first.
void FontAtlas::listenDownload(const std::string& fileName) {
    if (_downloadListener && _downloadDispatcher)
        _downloadDispatcher->removeEventListener(_downloadListener.get());
    _downloadListener.reset();
    _downloadDispatcher.reset();

    Director* director = Director::getInstance();
    auto arrived = [this, fileName](EventCustom* event) {
        const char* name = static_cast<const char*>(event->getUserData());
        // The event is shared by all resources, so arrivals under another name are ignored.
        if (!name || fileName != name)
            return;
        TextureCache* cache = Director::getInstance()->getTextureCache();
        Texture2D* texture = cache ? cache->addImage(fileName) : nullptr;
        // If the image cannot be loaded, the present page 0 stays in use.
        if (!texture)
            return;
        // Retained first, since the cache may return the very texture that page 0 already holds.
        // The letter definitions are kept, so the new image must have the same layout.
        texture->retain();
        auto page = _atlasTextures.find(0);
        if (page != _atlasTextures.end())
            page->second->release();
        _atlasTextures[0] = texture;
    };
    _downloadListener = RefPtr<EventListenerCustom>(
        EventListenerCustom::create(ResourceManager::EVENT_MISSING_RESOURCE_GET, arrived));
    _downloadDispatcher = RefPtr<EventDispatcher>(director->getEventDispatcher());
    _downloadDispatcher->addEventListenerWithFixedPriority(_downloadListener.get(), 1);
}

} // namespace gx
