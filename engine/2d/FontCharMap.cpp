/*
 * Builds a font from an image cut into equal cells. The create functions form a chain: the
 * property list supplies an image path and numbers, the path supplies a texture, and the texture
 * version checks the numbers and makes the font. createFontAtlas relies on those checks when it
 * divides by the cell size and numbers the cells with consecutive code points.
 */
#include "2d/FontCharMap.h"

#include "2d/FontAtlas.h"
#include "base/Log.h"
#include "director/Director.h"
#include "io/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "base/StringUtils.h"
#include "io/MissingFile.h"

namespace gx {

namespace {

Texture2D* textureFor(const std::string& path) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    return cache ? cache->addImage(path) : nullptr;
}

int intValue(const ValueMap& dictionary, const char* key) {
    // A missing key reads as 0. For a cell size that leads to a refusal in the texture version of
    // create, while a first character of 0 is accepted.
    auto found = dictionary.find(key);
    return found == dictionary.end() ? 0 : found->second.asInt();
}

} // namespace

FontCharMap* FontCharMap::create(const std::string& plistFile) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plistFile);
    if (fullPath.empty()) {
        MissingFile::note(plistFile, "character map", "Label");
        return nullptr;
    }
    const size_t slash = fullPath.rfind('/');
    // The image name is relative to the property list's own folder: res/fonts/a.plist gives
    // res/fonts/.
    const std::string folder = (slash == std::string::npos ? fullPath : fullPath.substr(0, slash)) + "/";
    const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    auto name = dictionary.find("textureFilename");
    const std::string textureFile =
        folder + (name == dictionary.end() ? std::string() : name->second.asString());
    return create(textureFile, intValue(dictionary, "itemWidth"), intValue(dictionary, "itemHeight"),
                  intValue(dictionary, "firstChar"));
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight,
                                 int startCharMap) {
    Texture2D* texture = textureFor(charMapFile);
    if (!texture)
        return nullptr;
    return create(texture, itemWidth, itemHeight, startCharMap);
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    if (!texture) {
        log("FontCharMap: no texture");
        return nullptr;
    }
    // The grid is walked cell by cell: it needs cells of at least one pixel.
    if (itemWidth < 1 || itemHeight < 1) {
        log("FontCharMap: refused cells of %d x %d pixels", itemWidth, itemHeight);
        return nullptr;
    }
    if (startCharMap < 0 || startCharMap > kLastCodePoint) {
        log("FontCharMap: refused first character %d, which is not a code point", startCharMap);
        return nullptr;
    }
    // With the check for cells of at least one pixel, this guarantees createFontAtlas one row and
    // one column or more.
    if (itemWidth > texture->getPixelsWide() || itemHeight > texture->getPixelsHigh()) {
        log("FontCharMap: refused cells of %d x %d pixels in an image of %d x %d", itemWidth, itemHeight,
            texture->getPixelsWide(), texture->getPixelsHigh());
        return nullptr;
    }
    auto* font = new FontCharMap(texture, itemWidth, itemHeight, startCharMap);
    font->autorelease();
    return font;
}

FontCharMap::FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
    : _texture(texture), _mapStartChar(startCharMap), _itemWidth(itemWidth), _itemHeight(itemHeight) {}

FontAtlas* FontCharMap::createFontAtlas() {
    auto* atlas = new FontAtlas(*this);
    // Whole division drops a partial cell at the bottom or right edge: an image 130 pixels high
    // with cells of 16 has 8 rows, and its last 2 pixels are not used.
    const int rows = _texture->getPixelsHigh() / _itemHeight;
    const int columns = _texture->getPixelsWide() / _itemWidth;
    atlas->setLineHeight(float(_itemHeight));

    // Positions and sizes are divided by the content scale, while the advance and the line height
    // stay in pixels. A 32 pixel cell at scale 2 gets width 16 and xAdvance 32.
    const float scale = Director::currentContentScaleFactor();
    LetterDefinition letter;
    letter.valid = true;
    letter.width = float(_itemWidth) / scale;
    letter.height = float(_itemHeight) / scale;
    letter.xAdvance = _itemWidth;

    // Cells past the last code point stand for no character and stay unused.
    char32_t character = char32_t(_mapStartChar);
    // Both loops test the code point because it can run out in the middle of a row. With 16
    // columns and first character 32, the cell at row 1, column 1 is 32 + 16 + 1 = 49.
    for (int row = 0; row < rows && character <= char32_t(kLastCodePoint); ++row) {
        for (int column = 0; column < columns && character <= char32_t(kLastCodePoint); ++column) {
            letter.u = float(_itemWidth * column) / scale;
            letter.v = float(_itemHeight * row) / scale;
            atlas->addLetterDefinition(character, letter);
            ++character;
        }
    }
    // The font keeps only a plain pointer, so the texture has to stay alive from create until this
    // call.
    atlas->addTexture(_texture, 0);
    return atlas;
}

} // namespace gx
