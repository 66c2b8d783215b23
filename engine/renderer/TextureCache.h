#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "base/Ref.h"
#include "renderer/Texture2D.h"
#include "scheduler/ScheduledWork.h"

namespace gx {

class Image;

// Where image files become textures: a map from key (as a rule the file's full path) to
// texture, filled synchronously (addImage) or through one loader thread that only
// decodes, while the textures are made on the main thread in request order
// (addImageAsync). A file that cannot be loaded asks ResourceManager for a download and
// yields a default texture at once. The Director owns the one instance.
// (TextureCache.cpp: the map and synchronous loads; TextureCacheAsync.cpp: the loader.)
class TextureCache : public Ref {
public:
    using Callback = std::function<void(Texture2D*)>;

    // Key of the transparent 2 x 2 placeholder for a missing image.
    static const char* const EMPTY_TEXTURE_KEY;

    TextureCache();
    ~TextureCache() override;

    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Never null: a missing or undecodable file gives a default texture (see the class).
    Texture2D* addImage(const std::string& path);
    // The cached texture for key, else a new one from the image; null when it cannot be made.
    Texture2D* addImage(Image* image, const std::string& key);

    // The callback, while bound, runs once on the main thread with the texture or null.
    virtual void addImageAsync(const std::string& path, const Callback& callback);
    virtual void addImageAsync(const std::string& path, const Callback& callback,
                               const std::string& callbackKey);
    // Pending requests keep loading and caching, but call no one.
    virtual void unbindImageAsync(const std::string& callbackKey);
    virtual void unbindAllImageAsync();

    Texture2D* getTextureForKey(const std::string& key) const;
    bool reloadTexture(const std::string& fileName);
    void removeAllTextures();
    // Drops the textures nothing but the cache holds.
    void removeUnusedTextures();
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    std::string getTextureFilePath(Texture2D* texture) const;
    void renameTextureWithKey(const std::string& srcName, const std::string& dstName);

    // One line per texture and a totals line.
    std::string getCachedTextureInfo() const;
    std::size_t getTextureCount() const { return _textures.size(); }
    // Megabytes of texture memory, from the stored (actual) sizes.
    float getTotalTextureMemory() const;

    // Stops the loader thread and joins it; requests still queued are dropped.
    void waitForQuit();

    virtual std::string getDescription() const;

    static void setETC1AlphaFileSuffix(const std::string& suffix);
    static std::string getETC1AlphaFileSuffix();

private:
    struct AsyncImageRequest;

    // The default loading image or the placeholder, flagged for this miss.
    Texture2D* defaultTextureFor(const std::string& path);
    void parseNinePatch(Texture2D* texture, Image* image, const std::string& path);
    void attachAlpha(Texture2D* texture, Image* alphaImage);
    void runImageLoader();
    void dispatchLoadedImages();

    std::unique_ptr<std::thread> _loadingThread;
    std::deque<AsyncImageRequest*> _asyncStructQueue;
    std::deque<AsyncImageRequest*> _requestQueue;
    std::deque<AsyncImageRequest*> _responseQueue;
    std::mutex _requestMutex;
    std::mutex _responseMutex;
    std::condition_variable _sleepCondition;
    bool _needQuit = false;
    int _asyncRefCount = 0;
    // Hands the loaded images back, on the scheduler it was put on.
    ScheduledWork _dispatch;
    std::unordered_map<std::string, Texture2D*> _textures;
};

} // namespace gx
