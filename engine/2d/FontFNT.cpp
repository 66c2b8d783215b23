/*
 * Turns a parsed bitmap font control file and its image into an atlas. loadConfiguration keeps
 * parsed files in a cache shared by the fonts, create pairs one with an image offset, and
 * createFontAtlas converts its character rectangles into letters on page 0. Each font holds its
 * own reference to the configuration, so purging the cache does not take it from a font in use.
 */
#include "2d/FontFNT.h"

#include "2d/BMFontConfiguration.h"
#include "2d/FontAtlas.h"
#include "director/Director.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace gx {

namespace {

using ConfigurationCache = std::unordered_map<std::string, RefPtr<BMFontConfiguration>>;

// Made on first use, deleted by purgeCachedData.
std::unique_ptr<ConfigurationCache> s_configurations;

float fntContentScaleFactor() {
    return Director::currentContentScaleFactor();
}

Texture2D* atlasTextureFor(const std::string& path) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    return cache ? cache->addImage(path) : nullptr;
}

} // namespace

BMFontConfiguration* FontFNT::loadConfiguration(const std::string& fntFile) {
    if (!s_configurations)
        s_configurations.reset(new ConfigurationCache());
    auto found = s_configurations->find(fntFile);
    if (found != s_configurations->end() && found->second)
        return found->second.get();
    // Reached on a miss. The result is returned even when it is not cached below, so a caller can
    // get a configuration without characters.
    BMFontConfiguration* configuration = BMFontConfiguration::create(fntFile);
    // A file without characters (missing, or still downloading) is not kept: once it
    // arrives, the next request reads it.
    if (configuration && !configuration->_characterSet.empty())
        (*s_configurations)[fntFile] = RefPtr<BMFontConfiguration>(configuration);
    return configuration;
}

FontFNT* FontFNT::create(const std::string& fntFile, const Vec2& imageOffset) {
    BMFontConfiguration* configuration = loadConfiguration(fntFile);
    // The image is requested here only to refuse early; the texture is not kept, and
    // createFontAtlas asks the cache for it again.
    if (!configuration || !atlasTextureFor(configuration->_atlasName))
        return nullptr;
    auto* font = new FontFNT(configuration, imageOffset);
    font->autorelease();
    return font;
}

void FontFNT::purgeCachedData() {
    s_configurations.reset();
}

// The offset arrives in pixels and is divided by the content scale once, here: (20, 10) at scale 2
// is stored as (10, 5).
FontFNT::FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset)
    : _configuration(configuration), _imageOffset(imageOffset * (1.0f / fntContentScaleFactor())),
      _fontSize(float(configuration->_fontSize)) {}

int FontFNT::getOriginalFontSize() const {
    return _configuration->_fontSize;
}

std::vector<int> FontFNT::getHorizontalKerningForText(const std::u32string& text) const {
    if (text.empty())
        return {};
    // Entry i is the adjustment between characters i - 1 and i, so the first entry stays 0.
    std::vector<int> kernings(text.size(), 0);
    for (size_t i = 1; i < text.size(); ++i)
        kernings[i] = _configuration->getKerningAmount(text[i - 1], text[i]);
    return kernings;
}

FontAtlas* FontFNT::createFontAtlas() {
    const BMFontConfiguration& configuration = *_configuration;
    if (configuration._fontDefDictionary.empty() || configuration._characterSet.empty() ||
        configuration._commonHeight == 0)
        return nullptr;

    auto* atlas = new FontAtlas(*this);
    const float declared = float(configuration._fontSize);
    // Equal sizes give a factor of 1 without dividing, which also covers a declared size of 0.
    const float factor = std::fabs(_fontSize - declared) < FLT_EPSILON ? 1.0f : _fontSize / declared;
    atlas->setLineHeight(float(configuration._commonHeight) * factor);

    const float scale = fntContentScaleFactor();
    for (const auto& entry : configuration._fontDefDictionary) {
        const BMFontDef& def = entry.second;
        // Characters beyond the 16-bit range, from 65536 up, get no letter in the atlas.
        if (def.charID >= 65536)
            continue;
        LetterDefinition letter;
        // The rectangle goes from pixels to points before the offset, already in points, is added:
        // x 64 at scale 2 with a stored offset of 10 gives 32 + 10 = 42.
        letter.u = def.rect.origin.x / scale + _imageOffset.x;
        letter.v = def.rect.origin.y / scale + _imageOffset.y;
        letter.width = def.rect.size.width / scale;
        letter.height = def.rect.size.height / scale;
        letter.offsetX = def.xOffset;
        letter.offsetY = def.yOffset;
        letter.textureId = 0;
        letter.valid = true;
        letter.xAdvance = def.xAdvance;
        atlas->addLetterDefinition(def.charID, letter);
    }

    Texture2D* texture = atlasTextureFor(configuration._atlasName);
    // The atlas has not been handed to anyone yet, so its creation reference is given back here or
    // it would leak.
    if (!texture) {
        atlas->release();
        return nullptr;
    }
    atlas->addTexture(texture, 0);
    // A default texture is not the font's own image, so the atlas is set to listen for the
    // download under the image's name.
    if (texture->isDefaultTexture())
        atlas->listenDownload(configuration._atlasName);
    return atlas;
}

} // namespace gx
