#include "renderer/TextureCache.h"

#include <cstdio>
#include <vector>

#include "director/Director.h"
#include "io/FileUtils.h"
#include "base/Log.h"
#include "io/ResourceManager.h"
#include "scheduler/Scheduler.h"
#include "renderer/Image.h"
#include "renderer/NinePatchImageParser.h"
#include "io/MissingFile.h"

namespace gx {

namespace {

// One value for all caches, with no lock. The loader thread works from a copy stored in its
// request, so this is read and changed on the main thread only.
std::string g_etc1AlphaFileSuffix = "@alpha";

// The default loading image is cached apart from the same file loaded normally: only
// this copy carries the default flag, so a sprite that loads that file by name never
// takes it for a missing image.
const char* const kDefaultLoadingPrefix = "default_loading_image:";

} // namespace

const char* const TextureCache::EMPTY_TEXTURE_KEY = "empty_img_kkkkkeeeeeyyyyy";

TextureCache::TextureCache() = default;

void TextureCache::setETC1AlphaFileSuffix(const std::string& suffix) {
    g_etc1AlphaFileSuffix = suffix;
}

std::string TextureCache::getETC1AlphaFileSuffix() {
    return g_etc1AlphaFileSuffix;
}

std::string TextureCache::getDescription() const {
    // 64 bytes are enough: the fixed text takes 38 characters and an int at most 11 more.
    char text[64];
    std::snprintf(text, sizeof(text), "<TextureCache | Number of textures = %d>", int(_textures.size()));
    return text;
}

// Does nothing unless the path marks a nine-patch image. The parser works on the decoded image, so
// callers run this before they let the image go.
void TextureCache::parseNinePatch(Texture2D* texture, Image* image, const std::string& path) {
    if (!NinePatchImageParser::isNinePatchImage(path))
        return;
    NinePatchImageParser parser(image, Rect(0.0f, 0.0f, float(image->getWidth()), float(image->getHeight())),
                                false);
    texture->addSpriteFrameCapInset(nullptr, parser.parseCapInset());
}

// The release drops this method's own reference in both cases, so an alpha texture that fails to
// initialise is freed here and the colour texture stays without one.
void TextureCache::attachAlpha(Texture2D* texture, Image* alphaImage) {
    auto* alpha = new Texture2D();
    if (alpha->initWithImage(alphaImage))
        texture->setAlphaTexture(alpha);
    alpha->release();
}

Texture2D* TextureCache::addImage(const std::string& path) {
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string fullPath = fileUtils->fullPathForFilename(path);
    if (!fullPath.empty()) {
        // The full path is the key, so different relative names of one file share one texture.
        auto found = _textures.find(fullPath);
        if (found != _textures.end())
            return found->second;

        auto* image = new Image();
        if (image->initWithImageFile(fullPath)) {
            auto* texture = new Texture2D();
            if (texture->initWithImage(image)) {
                // No retain here: the reference from new passes to the map.
                _textures.emplace(fullPath, texture);
                // The suffix goes after the whole name, extension included: "hero.pkm" with
                // "@alpha" gives "hero.pkm@alpha".
                const std::string alphaPath = path + g_etc1AlphaFileSuffix;
                // An empty suffix switches the companion off; without that test the alpha path
                // would be the colour file itself.
                if (image->getFileType() == Image::Format::ETC && !g_etc1AlphaFileSuffix.empty() &&
                    fileUtils->isFileExist(alphaPath)) {
                    auto* alphaImage = new Image();
                    if (alphaImage->initWithImageFile(alphaPath))
                        attachAlpha(texture, alphaImage);
                    alphaImage->release();
                }
                parseNinePatch(texture, image, path);
                image->release();
                return texture;
            }
            texture->release();
        }
        image->release();
    } else if (!path.empty()) {
        // Only a non-empty name that resolves to nothing is noted. An empty path, or a file that
        // fails to decode, goes straight to the default texture.
        MissingFile::note(path, "image", "TextureCache::addImage");
    }
    return defaultTextureFor(path);
}

// Tries the configured loading image first and the shared placeholder second. Both are cached, so
// repeated misses reuse one texture instead of making a new one each time.
Texture2D* TextureCache::defaultTextureFor(const std::string& path) {
    ResourceManager* resources = ResourceManager::getInstance();
    resources->toDownloadRes(path);
    // A copy: reading the setting clears it, one setting serves one miss.
    const std::string loadingImage = resources->getDefaultLoadingImage();
    if (!loadingImage.empty()) {
        const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(loadingImage);
        if (!fullPath.empty()) {
            // With a loading image at "/res/wait.png" the key is
            // "default_loading_image:/res/wait.png", while a normal load of that file uses
            // "/res/wait.png". The two entries hold separate textures.
            const std::string key = kDefaultLoadingPrefix + fullPath;
            auto found = _textures.find(key);
            if (found != _textures.end())
                return found->second;
            auto* image = new Image();
            // addImage gives null if the texture cannot be made, and the code then falls through
            // to the placeholder.
            Texture2D* texture = image->initWithImageFile(fullPath) ? addImage(image, key) : nullptr;
            image->release();
            if (texture) {
                texture->setIsDefaultTexture(true);
                return texture;
            }
        }
        // The loading image is missing too: it takes the same road, ending at the placeholder.
        resources->toDownloadRes(loadingImage);
    }

    Texture2D* placeholder = getTextureForKey(EMPTY_TEXTURE_KEY);
    if (!placeholder) {
        // 2 x 2 pixels of 4 bytes each make the 16 zero bytes, that is, zero alpha throughout.
        const unsigned char transparent[16] = {};
        auto* image = new Image();
        if (image->initWithRawData(transparent, sizeof(transparent), 2, 2, 8, true))
            placeholder = addImage(image, EMPTY_TEXTURE_KEY);
        image->release();
    }
    if (placeholder)
        placeholder->setIsDefaultTexture(true);
    return placeholder;
}

// Looks up before it creates, so for a key already in use the given image is ignored and the old
// texture returned. The caller still owns the image and releases it afterwards.
Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (!image || key.empty())
        return nullptr;
    auto found = _textures.find(key);
    if (found != _textures.end())
        return found->second;
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    _textures.emplace(key, texture);
    return texture;
}

// Tries the key as given, which finds full paths and made-up keys such as the placeholder's, and
// only then resolves it as a file name. A name that does not resolve finds nothing, since addImage
// stores no empty key.
Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto found = _textures.find(key);
    if (found == _textures.end())
        found = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    return found != _textures.end() ? found->second : nullptr;
}

bool TextureCache::reloadTexture(const std::string& fileName) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(fileName);
    if (fullPath.empty())
        return false;
    auto found = _textures.find(fullPath);
    if (found == _textures.end())
        return addImage(fullPath) != nullptr;
    // The new pixels go into the existing Texture2D, so whoever already holds the pointer sees
    // them without asking the cache again.
    auto* image = new Image();
    const bool ok = image->initWithImageFile(fullPath) && found->second->initWithImage(image);
    image->release();
    return ok;
}

// Textures still held elsewhere live on outside the cache; loading the same file later makes a
// second texture beside them.
void TextureCache::removeAllTextures() {
    for (auto& entry : _textures)
        entry.second->release();
    _textures.clear();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 means the map's own reference is the last, so the release frees the
        // texture. erase returns the next entry, which is why the loop advances by hand only in
        // the other branch.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Searches by pointer through the whole map, as the key is not known. It must stop after the
// erase, which invalidates the iterator.
void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture)
        return;
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second == texture) {
            texture->release();
            _textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto found = _textures.find(key);
    if (found == _textures.end())
        found = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    if (found != _textures.end()) {
        found->second->release();
        _textures.erase(found);
    }
}

// Returns the map key, which for a default texture is its made-up key and not a file path. A
// texture that is not cached gives an empty string.
std::string TextureCache::getTextureFilePath(Texture2D* texture) const {
    for (const auto& entry : _textures) {
        if (entry.second == texture)
            return entry.first;
    }
    return std::string();
}

// Loads the pixels of dstName into the texture cached for srcName, so holders of the pointer see
// the new image. If dstName cannot be decoded, the entry keeps its key and its pixels.
void TextureCache::renameTextureWithKey(const std::string& srcName, const std::string& dstName) {
    auto found = _textures.find(srcName);
    if (found == _textures.end())
        found = _textures.find(FileUtils::getInstance()->fullPathForFilename(srcName));
    if (found == _textures.end())
        return;
    auto* image = new Image();
    if (image->initWithImageFile(dstName)) {
        Texture2D* texture = found->second;
        if (texture->initWithImage(image)) {
            const std::string dstKey = FileUtils::getInstance()->fullPathForFilename(dstName);
            // The entry moves; an entry already under the new key stays and this one goes.
            if (_textures.emplace(dstKey, texture).second)
                texture->retain();
            _textures.erase(found);
            texture->release();
        }
    }
    image->release();
}

std::string TextureCache::getCachedTextureInfo() const {
    std::string info;
    unsigned int count = 0;
    uint32_t totalBytes = 0;
    char line[4096];
    for (const auto& entry : _textures) {
        const Texture2D* texture = entry.second;
        const uint32_t bpp = texture->getBitsPerPixelForFormat();
        // Size in bits: 1024 x 512 at 16 bpp is 8388608, and dividing by 8192 (8 bits times 1024)
        // prints 1024 KB.
        const uint32_t bits = uint32_t(texture->getPixelsWide()) * uint32_t(texture->getPixelsHigh()) * bpp;
        std::snprintf(line, sizeof(line), "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n",
                      entry.first.c_str(), static_cast<unsigned long>(texture->getReferenceCount()),
                      static_cast<unsigned long>(texture->getName()),
                      static_cast<unsigned long>(texture->getPixelsWide()),
                      static_cast<unsigned long>(texture->getPixelsHigh()), static_cast<long>(bpp),
                      static_cast<unsigned long>(bits / 8192));
        info += line;
        totalBytes += bits / 8;
        ++count;
    }
    std::snprintf(line, sizeof(line), "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                  long(count), static_cast<unsigned long>(totalBytes / 1024),
                  double(float(totalBytes) / 1048576.0f));
    info += line;
    return info;
}

// Counts the actual rect where one is set and the full pixel size where it is still the empty
// Rect. An actual size of 100 x 50 at 32 bpp adds 100 * 50 * 32 * 0.125 = 20000 bytes.
float TextureCache::getTotalTextureMemory() const {
    uint32_t total = 0;
    for (const auto& entry : _textures) {
        const Texture2D* texture = entry.second;
        const uint32_t bpp = texture->getBitsPerPixelForFormat();
        const Rect& actual = texture->getActualTextureRect();
        if (actual.equals(Rect()))
            total += uint32_t(texture->getPixelsWide()) * uint32_t(texture->getPixelsHigh()) * bpp / 8;
        else
            total += static_cast<uint32_t>(actual.size.width * actual.size.height * float(bpp) * 0.125f);
    }
    // Bytes to megabytes in two steps of 1024: 4194304 bytes give 4.0.
    return float(total) * (1.0f / 1024.0f) * (1.0f / 1024.0f);
}

} // namespace gx
