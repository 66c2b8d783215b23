#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

#include "base/Ref.h"
#include "math/Rect.h"

namespace gx {

// One character of a bitmap font: where it lies in the image and how it is placed.
struct BMFontDef {
    std::uint32_t charID = 0;
    Rect rect; // pixels of the image
    std::int16_t xOffset = 0;
    std::int16_t yOffset = 0;
    std::int16_t xAdvance = 0;
};

struct BMFontPadding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A parsed bitmap-font control file (".fnt", BMFont text or binary form): the characters,
// the line height, the kerning pairs and the image that holds the glyphs.
class BMFontConfiguration : public Ref {
public:
    // Autoreleased; null when the file cannot be parsed. A missing or empty file gives a
    // configuration without characters.
    static BMFontConfiguration* create(const std::string& fntFile);
    // The same over bytes already read; the page image is resolved against fntFile.
    static BMFontConfiguration* createWithContents(const std::string& contents, const std::string& fntFile);

    static std::uint64_t kerningKey(std::uint32_t first, std::uint32_t second) {
        return std::uint64_t(first) << 32 | second;
    }

    // Lookups; 0 for a pair without kerning.
    int getKerningAmount(std::uint32_t first, std::uint32_t second) const;

    std::unordered_map<std::uint32_t, BMFontDef> _fontDefDictionary;
    int _commonHeight = 0;
    BMFontPadding _padding;
    // The control file's folder followed by the last page image named in it.
    std::string _atlasName;
    std::unordered_map<std::uint64_t, int> _kerningDictionary;
    std::set<unsigned> _characterSet;
    int _fontSize = 0;

private:
    bool init(const std::string& contents, const std::string& fntFile);
    bool parseText(const std::string& contents, const std::string& fntFile);
    bool parseBinary(const std::string& contents, const std::string& fntFile);
    bool setPageImage(const std::string& imageName, const std::string& fntFile);
};

} // namespace gx
