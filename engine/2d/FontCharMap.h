#pragma once

#include <string>

#include "2d/Font.h"

namespace gx {

class Texture2D;

// A font whose glyphs are the cells of a fixed grid in one image, read row by row from
// the top-left and holding consecutive character codes from a first character. The create
// functions refuse, with a log line, what cannot be such a grid: cells not above 0 pixels
// or larger than the image, or a first character that is not a code point.
class FontCharMap : public Font {
public:
    // From a property list with "textureFilename", "itemWidth", "itemHeight" and "firstChar".
    static FontCharMap* create(const std::string& plistFile);
    static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight,
                               int startCharMap);
    // The texture is not retained: the atlas the font makes holds it.
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    FontAtlas* createFontAtlas() override;

    Texture2D* getTexture() const { return _texture; }

private:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    Texture2D* _texture;
    int _mapStartChar;
    int _itemWidth;
    int _itemHeight;
};

} // namespace gx
