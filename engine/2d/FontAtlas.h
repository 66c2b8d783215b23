#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"

namespace gx {

class EventDispatcher;
class EventListenerCustom;
class Font;
class FontFreeType;
class Texture2D;

// Where one character's glyph lies in the atlas and how it is placed.
struct LetterDefinition {
    float u = 0.0f; // top-left of the glyph cell in its page, in points
    float v = 0.0f;
    float width = 0.0f; // cell size in points
    float height = 0.0f;
    float offsetX = 0.0f; // pixels, against the pen and the line top
    float offsetY = 0.0f;
    int textureId = 0;  // page index
    bool valid = false; // the character can be shown or at least advances
    int xAdvance = 0;   // pen advance in pixels
};

// The glyph images of one font in texture pages, with one letter definition per character.
// A TrueType atlas renders glyphs on demand into 512 x 512 pages kept in memory and
// uploads only the rows that changed; bitmap fonts and character maps fill it once with
// their image. Main thread only.
class FontAtlas : public Ref {
public:
    using LetterDefinitions = std::unordered_map<char32_t, LetterDefinition>;

    static constexpr int PAGE_SIZE = 512;
    // Dispatched by purgeTextures, in this order, with the atlas as data.
    static const char* const EVENT_PURGE_FONTATLAS;
    static const char* const EVENT_RESET_FONTATLAS;

    // Retains the font; a TrueType font gets its first page at once.
    explicit FontAtlas(Font& font);
    ~FontAtlas() override;

    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Renders the characters that have no definition yet. False for a font that is not
    // TrueType and when nothing was new.
    bool prepareLetterDefinitions(const std::u32string& text);
    // The definition's valid flag; false with out untouched for an unknown character.
    bool getLetterDefinitionForChar(char32_t character, LetterDefinition& out) const;
    void addLetterDefinition(char32_t character, const LetterDefinition& definition);
    // Sizes and offsets times the factor; the advance truncated after the multiplication.
    void scaleLetterDefinitions(float factor);
    // The whole map, for layouts that try other sizes and put it back.
    const LetterDefinitions& getLetterDefinitions() const { return _letterDefinitions; }
    void setLetterDefinitions(const LetterDefinitions& definitions) { _letterDefinitions = definitions; }

    // Retains the texture; what was stored under the index is replaced, not released.
    void addTexture(Texture2D* texture, int index);
    // Null when the page does not exist.
    Texture2D* getTexture(int index) const;
    size_t getPageCount() const { return _atlasTextures.size(); }

    void setLineHeight(float lineHeight) { _lineHeight = lineHeight; }
    float getLineHeight() const { return _lineHeight; }
    Font* getFont() const { return _font; }

    // TrueType atlases only: drops every page and definition, starts a fresh page and
    // tells the labels (purge event, then reset event) so they rebuild their letters.
    void purgeTextures();

    // Swaps the named image in as page 0 when "missing_resource_get" announces it.
    void listenDownload(const std::string& fileName);

private:
    void reset();
    void reinit();
    // New characters of the text paired with the code the face knows them by, in text order.
    std::vector<std::pair<char32_t, std::uint64_t>> collectNewCharacters(const std::u32string& text);
    std::vector<std::uint64_t> convertToGbkCodes(const std::u32string& characters);
    Texture2D* makePageTexture();
    void updateTextureContent(int page, int startY, int rows);

    std::unordered_map<std::int64_t, Texture2D*> _atlasTextures; // each retained
    LetterDefinitions _letterDefinitions;
    float _lineHeight = 0.0f;
    Font* _font = nullptr;                 // retained
    FontFreeType* _fontFreeType = nullptr; // the same object when the font is TrueType
    void* _converter = nullptr;            // iconv handle, opened on first use
    bool _converterTried = false;
    int _currentPage = 0;
    std::vector<unsigned char> _currentPageData;
    float _currentPageOrigX = 0.0f;
    float _currentPageOrigY = 0.0f;
    int _letterPadding = 0;
    int _letterEdgeExtend = 0;
    int _fontAscender = 0;
    bool _antialiasEnabled = true;
    int _currentLineHeight = 0;
    RefPtr<EventListenerCustom> _downloadListener;
    // The dispatcher the listener was added to, kept so it can be taken off again.
    RefPtr<EventDispatcher> _downloadDispatcher;
};

} // namespace gx
