#pragma once

#include <string>

namespace gx {

// The glyphs a TrueType atlas renders as soon as it is made.
enum class GlyphCollection {
    DYNAMIC = 0,         // none: glyphs are rendered when a text needs them
    PRINTABLE_ASCII = 1, // U+0020 to U+007E
    LATIN1 = 2,          // U+0020 to U+007E and U+00A1 to U+00FE
    CUSTOM = 3,          // the customGlyphs text (UTF-8)
};

// How a label asks for a TrueType font. The style flags play no part in the atlas.
struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12.0f;
    GlyphCollection glyphs = GlyphCollection::DYNAMIC;
    std::string customGlyphs;
    bool distanceFieldEnabled = false;
    int outlineSize = 0;
    bool italics = false;
    bool bold = false;
    bool underline = false;
    bool strikethrough = false;
};

} // namespace gx
