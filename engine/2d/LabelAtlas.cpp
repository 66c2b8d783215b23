/*
 * Lays a text out as one line of equal cells cut from a single character image, and keeps the
 * quads of an AtlasNode in step with it. The create functions that take a text go through the
 * initWithString overloads, which narrow from property list to image path to texture; the texture
 * one checks its arguments, sets up the base class and only then calls setString. setString makes
 * room in the texture atlas, stores the text and has updateAtlasValues write positions, texture
 * coordinates and colours, while updateColor rewrites colours alone. Both writers rely on byte i
 * of _string owning quad i.
 */
#include "2d/LabelAtlas.h"

#include <cstdio>
#include <limits>
#include <new>

#include "base/Log.h"
#include "base/Value.h"
#include "director/Director.h"
#include "io/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "base/StringUtils.h"
#include "io/MissingFile.h"

namespace gx {

namespace {

// Takes over a label fresh from new. A failed one is deleted here, since no pool or parent holds
// it yet; a good one goes to the autorelease pool, so a caller who wants to keep it must retain it
// or add it to a parent.
LabelAtlas* finishCreate(LabelAtlas* label, bool ok) {
    if (!ok) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

// The reference returned points into the dictionary or at the static empty value, so it holds for
// as long as the dictionary does.
const Value& entry(const ValueMap& dictionary, const char* key) {
    static const Value none;
    auto found = dictionary.find(key);
    return found == dictionary.end() ? none : found->second;
}

} // namespace

LabelAtlas* LabelAtlas::create() {
    auto* label = new (std::nothrow) LabelAtlas();
    return finishCreate(label, true);
}

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                               int itemHeight, int startCharMap) {
    auto* label = new (std::nothrow) LabelAtlas();
    return finishCreate(label, label->initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap));
}

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& plistFile) {
    auto* label = new (std::nothrow) LabelAtlas();
    return finishCreate(label, label->initWithString(text, plistFile));
}

bool LabelAtlas::initWithString(const std::string& text, const std::string& charMapFile, int itemWidth,
                                int itemHeight, int startCharMap) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(charMapFile);
    return initWithString(text, texture, itemWidth, itemHeight, startCharMap);
}

bool LabelAtlas::initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                                int startCharMap) {
    if (startCharMap < 0 || startCharMap > kLastCodePoint) {
        log("LabelAtlas: refused first character %d, which is not a code point", startCharMap);
        return false;
    }
    // This comes first because the cell counts checked below and the atlas that setString fills
    // belong to the base class.
    if (!initWithTexture(texture, itemWidth, itemHeight, static_cast<int>(text.size())))
        return false;
    // A cell larger than the image leaves no cell to draw a character from.
    if (_itemsPerRow < 1 || _itemsPerColumn < 1) {
        log("LabelAtlas: refused cells of %d x %d, larger than their image", itemWidth, itemHeight);
        return false;
    }
    // Must be set before setString, because updateAtlasValues subtracts it from each byte.
    _mapStartChar = startCharMap;
    setString(text);
    return true;
}

bool LabelAtlas::initWithString(const std::string& text, const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(plistFile);
    if (fullPath.empty())
        MissingFile::note(plistFile, "character map", "LabelAtlas");
    const std::size_t slash = fullPath.rfind('/');
    const std::string folder = (slash == std::string::npos ? fullPath : fullPath.substr(0, slash)) + "/";
    const ValueMap dictionary = files->getValueMapFromFile(fullPath);
    const std::string image = folder + entry(dictionary, "textureFilename").asString();
    // The list gives cells in pixels while the other overloads take points: 32 pixels at a scale
    // of 2 become 16 points, which updateAtlasValues multiplies back to 32 when it works out
    // texture coordinates.
    const float scale = Director::getInstance()->getContentScaleFactor();
    const int itemWidth = entry(dictionary, "itemWidth").asInt();
    const int itemHeight = entry(dictionary, "itemHeight").asInt();
    // The cell size in points must be a whole number of at least one that an int holds.
    const float width = static_cast<float>(itemWidth) / scale;
    const float height = static_cast<float>(itemHeight) / scale;
    const float largest = static_cast<float>(std::numeric_limits<int>::max());
    // The negated form also refuses NaN, which 0 divided by a scale of 0 would give. As a float,
    // largest rounds up to 2147483648, so the strict comparison keeps the casts below within an
    // int.
    if (!(width >= 1.0f && width < largest && height >= 1.0f && height < largest)) {
        log("LabelAtlas: '%s' gives cells of %d x %d pixels, which cannot hold characters", plistFile.c_str(),
            itemWidth, itemHeight);
        return false;
    }
    return initWithString(text, image, static_cast<int>(width), static_cast<int>(height),
                          entry(dictionary, "firstChar").asInt());
}

void LabelAtlas::setString(const std::string& text) {
    const auto length = static_cast<std::int64_t>(text.size());
    if (_textureAtlas && length > _textureAtlas->getTotalQuads() && !_textureAtlas->resizeCapacity(length)) {
        log("LabelAtlas: a text of %lld characters is past what the atlas can hold",
            static_cast<long long>(length));
        // Leaving here keeps the previous _string, content size and _quadsToDraw, which still
        // agree with each other.
        return;
    }
    _string = text;
    updateAtlasValues();
    setContentSize(Size(static_cast<float>(length * _itemWidth), static_cast<float>(_itemHeight)));
    // The atlas's quad count is not lowered for a shorter text, so this limit keeps the old tail
    // from being drawn: going from 5 characters to 3 leaves 5 quads in the atlas and draws 3.
    _quadsToDraw = length;
}

void LabelAtlas::updateAtlasValues() {
    if (_itemsPerRow == 0 || !_textureAtlas)
        return;
    const auto n = static_cast<std::int64_t>(_string.size());
    Texture2D* texture = _textureAtlas->getTexture();
    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    const float scale = _ignoreContentScaleFactor ? 1.0f : Director::getInstance()->getContentScaleFactor();
    const float cellWide = static_cast<float>(_itemWidth) * scale;
    const float cellHigh = static_cast<float>(_itemHeight) * scale;
    const float w = static_cast<float>(_itemWidth);
    const float h = static_cast<float>(_itemHeight);
    const Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);

    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    for (std::int64_t i = 0; i < n; ++i) {
        // Characters below the first wrap round to the last cells.
        // Taken modulo 256 in unsigned arithmetic, which any first character keeps defined.
        const auto a = static_cast<unsigned char>(static_cast<unsigned char>(_string[std::size_t(i)]) -
                                                  static_cast<unsigned>(_mapStartChar));
        // Here row is the place along a line of cells and column is the line itself. With '0' (48)
        // as the first character and 10 cells to a line, 'A' (65) gives a = 17, so row 7 and
        // column 1; a space (32) wraps to 240.
        const int row = a % _itemsPerRow;
        const int column = a / _itemsPerRow;
        const float left = static_cast<float>(row) * cellWide / textureWide;
        const float right = left + cellWide / textureWide;
        const float top = static_cast<float>(column) * cellHigh / textureHigh;
        const float bottom = top + cellHigh / textureHigh;
        const float x = static_cast<float>(i) * w;

        V3F_C4B_T2F_Quad& quad = quads[i];
        quad.tl.texCoords = Tex2F(left, top);
        quad.tr.texCoords = Tex2F(right, top);
        quad.bl.texCoords = Tex2F(left, bottom);
        quad.br.texCoords = Tex2F(right, bottom);
        // Vertices count upwards from the bottom of the label while texture lines count down from
        // the top, so the top corners pair y = h with the smaller texture coordinate.
        quad.bl.vertices = Vec3(x, 0, 0);
        quad.br.vertices = Vec3(x + w, 0, 0);
        quad.tl.vertices = Vec3(x, h, 0);
        quad.tr.vertices = Vec3(x + w, h, 0);
        quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
    }
    // The quads were written straight into the array, so the atlas still has to be told about
    // those past its old count.
    if (n > _textureAtlas->getTotalQuads())
        _textureAtlas->increaseTotalQuadsWith(n - _textureAtlas->getTotalQuads());
}

void LabelAtlas::updateColor() {
    if (!_textureAtlas)
        return;
    // With opacity-modifies-RGB the displayed colour already carries the opacity
    // (AtlasNode::setColor folds it in); folding again would darken it twice.
    const Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    const auto n = static_cast<std::int64_t>(_string.size());
    for (std::int64_t i = 0; i < n; ++i) {
        // updateQuad takes a whole quad, so the current one is copied and keeps its position and
        // texture coordinates.
        V3F_C4B_T2F_Quad quad = quads[i];
        quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
        _textureAtlas->updateQuad(quad, i);
    }
}

std::string LabelAtlas::getDescription() const {
    char text[64];
    // Only the short, bounded prefix goes through the fixed buffer; the text is appended as a
    // string, so its length cannot cut it off.
    std::snprintf(text, sizeof(text), "<LabelAtlas | Tag = %d, Label = '", _tag);
    return text + _string + "'>";
}

} // namespace gx
