/*
 * Looks up font atlases by a text key and builds them on a miss. A getter turns its arguments into
 * a key and hands findOrMake a lambda that creates the matching font; that font's createFontAtlas
 * then supplies the atlas, whose pointer goes into one shared map. Releasing searches the same map
 * by pointer, and a purge empties it.
 */
#include "2d/FontAtlasRegistry.h"

#include "2d/FontAtlas.h"
#include "2d/FontCharMap.h"
#include "2d/FontFNT.h"
#include "2d/FontFreeType.h"
#include "io/FileUtils.h"
#include "renderer/Texture2D.h"

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <unordered_map>

namespace gx {

namespace {

// The registry holds one reference to every atlas in it.
std::unordered_map<std::string, FontAtlas*>& atlases() {
    static std::unordered_map<std::string, FontAtlas*> map;
    return map;
}

// Keys are cut to 254 characters.
std::string formatKey(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatKey(const char* format, ...) {
    char key[255];
    va_list args;
    va_start(args, format);
    std::vsnprintf(key, sizeof(key), format, args);
    va_end(args);
    return key;
}

// The cached atlas, or the one the font maker's font makes, cached under the key.
FontAtlas* findOrMake(const std::string& key, const std::function<Font*()>& makeFont) {
    auto found = atlases().find(key);
    if (found != atlases().end())
        return found->second;
    Font* font = makeFont();
    // A failed font or atlas is not stored, so the next request with the same key tries again
    // instead of finding a cached null.
    FontAtlas* atlas = font ? font->createFontAtlas() : nullptr;
    if (atlas)
        atlases()[key] = atlas;
    return atlas;
}

} // namespace

// Size 24 without an outline and a file a.ttf give "24.00 0 a.ttf", or "df 24.00 0 a.ttf" with the
// distance field on. Sizes that agree to two decimals share a key. An outline above 0 switches the
// distance field off.
std::string FontAtlasRegistry::keyForTTF(const TTFConfig& config) {
    const std::string name = FileUtils::getInstance()->getNewFilename(config.fontFilePath);
    const bool distanceField = config.distanceFieldEnabled && config.outlineSize <= 0;
    return formatKey(distanceField ? "df %.2f %d %s" : "%.2f %d %s", double(config.fontSize),
                     config.outlineSize, name.c_str());
}

FontAtlas* FontAtlasRegistry::getFontAtlasTTF(const TTFConfig& config) {
    // Has to stay the same rule as in keyForTTF, or an atlas of one kind would be cached under the
    // key of the other.
    const bool distanceField = config.distanceFieldEnabled && config.outlineSize <= 0;
    return findOrMake(keyForTTF(config), [&] {
        return FontFreeType::create(config.fontFilePath, config.fontSize, config.glyphs, config.customGlyphs,
                                    distanceField, float(config.outlineSize));
    });
}

FontAtlas* FontAtlasRegistry::getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset) {
    const std::string name = FileUtils::getInstance()->getNewFilename(fontFileName);
    const std::string key =
        formatKey("%.2f %.2f %s", double(imageOffset.x), double(imageOffset.y), name.c_str());
    return findOrMake(key, [&] { return FontFNT::create(fontFileName, imageOffset); });
}

FontAtlas* FontAtlasRegistry::getFontAtlasCharMap(const std::string& plistFile) {
    return findOrMake(plistFile, [&] { return FontCharMap::create(plistFile); });
}

FontAtlas* FontAtlasRegistry::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight,
                                                  int startCharMap) {
    // The key is built from the texture's name, so null is turned away before that call.
    if (!texture)
        return nullptr;
    const std::string key =
        formatKey("name:%u_%d_%d_%d", texture->getName(), itemWidth, itemHeight, startCharMap);
    return findOrMake(key, [&] { return FontCharMap::create(texture, itemWidth, itemHeight, startCharMap); });
}

FontAtlas* FontAtlasRegistry::getFontAtlasCharMap(const std::string& charMapFile, int itemWidth,
                                                  int itemHeight, int startCharMap) {
    const std::string key =
        formatKey("%d %d %d %s", itemWidth, itemHeight, startCharMap, charMapFile.c_str());
    return findOrMake(key,
                      [&] { return FontCharMap::create(charMapFile, itemWidth, itemHeight, startCharMap); });
}

bool FontAtlasRegistry::releaseFontAtlas(FontAtlas* atlas) {
    if (!atlas)
        return false;
    // The map is indexed by key but the caller has only the pointer, hence the scan.
    for (auto it = atlases().begin(); it != atlases().end(); ++it) {
        if (it->second != atlas)
            continue;
        // A count of 1 means only the registry's own reference is left. The entry goes before the
        // release that ends the atlas, so the map never keeps a dangling pointer.
        if (atlas->getReferenceCount() == 1)
            atlases().erase(it);
        atlas->release();
        // The iterator may have been erased above, so the loop must not go on.
        return true;
    }
    return false;
}

void FontAtlasRegistry::purgeCachedData() {
    // Emptied first: labels that rebuild during the purge events cache fresh atlases.
    const auto copy = atlases();
    atlases().clear();
    for (const auto& entry : copy) {
        FontAtlas* atlas = entry.second;
        // A count other than 1 means someone else still uses the atlas, so it survives the release
        // below and has its textures purged first.
        if (atlas->getReferenceCount() != 1)
            atlas->purgeTextures();
        atlas->release();
    }
}

} // namespace gx
