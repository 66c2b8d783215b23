#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"

namespace gx {

class FontAtlas;

// The font a label draws with: it makes the label's glyph atlas and answers kerning.
// Kinds: FontFreeType (rendered outlines), FontFNT (bitmap font) and FontCharMap (grid).
class Font : public Ref {
public:
    // A new atlas; the caller receives the only reference. Null when it cannot be made.
    virtual FontAtlas* createFontAtlas() = 0;
    // Kerning in pixels per letter: entry i belongs to the pair (text[i - 1], text[i]), so
    // entry 0 is always 0. Empty when the font has no kerning for texts or the text is empty.
    virtual std::vector<int> getHorizontalKerningForText(const std::u32string& text) const;
    // Distance between lines in pixels; 0 for kinds that set it on their atlas.
    virtual int getFontMaxHeight() const { return 0; }
};

} // namespace gx
