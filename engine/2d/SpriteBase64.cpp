/*
 * Turns base64 text into a sprite by way of the director's texture cache, decoding the text only
 * when the cache holds no texture for the key.
 */
#include "2d/Sprite.h"

#include <cstdlib>
#include <cstring>

#include "base/Base64.h"
#include "director/Director.h"
#include "renderer/Image.h"
#include "renderer/TextureCache.h"

namespace gx {
namespace utils {

Sprite* createSpriteFromBase64Cached(const char* base64String, const char* key) {
    if (!base64String || !key)
        return nullptr;
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache->getTextureForKey(key);
    if (!texture) {
        unsigned char* decoded = nullptr;
        const int length = base64DecodeAlloc(reinterpret_cast<const unsigned char*>(base64String),
                                             static_cast<unsigned>(std::strlen(base64String)), &decoded);
        auto* image = new Image();
        const bool ok = decoded && image->initWithImageData(decoded, length);
        std::free(decoded);
        // Covers a failed decode as well as bytes that Image cannot read. Nothing has been cached
        // at this point, so a later call with the same key tries again.
        if (!ok) {
            image->release();
            return nullptr;
        }
        texture = cache->addImage(image, key);
        image->release();
    }
    return Sprite::createWithTexture(texture);
}

} // namespace utils
} // namespace gx
