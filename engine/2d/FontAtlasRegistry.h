#pragma once

#include <string>

#include "2d/TTFConfig.h"
#include "math/Vec2.h"

namespace gx {

class FontAtlas;
class Texture2D;

// The process-wide cache of font atlases: one atlas per distinct font configuration.
// The getters hand out the cached atlas without a reference for the caller; a caller that
// keeps it retains it and gives it back with releaseFontAtlas. Main thread only.
class FontAtlasRegistry {
public:
    static FontAtlas* getFontAtlasTTF(const TTFConfig& config);
    static FontAtlas* getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset = Vec2());
    static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
    static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight,
                                          int startCharMap);
    static FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                          int startCharMap);

    // Gives back a caller's reference; the last one (the registry's) also drops the
    // entry. False for null or an atlas the registry does not hold.
    static bool releaseFontAtlas(FontAtlas* atlas);
    // Empties the registry; atlases still in use drop their pages, so labels rebuild.
    static void purgeCachedData();

    // The key an atlas of this configuration is cached under.
    static std::string keyForTTF(const TTFConfig& config);

    FontAtlasRegistry() = delete;
};

} // namespace gx
