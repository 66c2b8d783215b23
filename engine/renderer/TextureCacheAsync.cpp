// The loader thread of the texture cache and the per-frame hand-back of its results.
#include "renderer/TextureCache.h"

#include "base/FrameHold.h"
#include "base/RefPtr.h"
#include "director/Director.h"
#include "io/FileUtils.h"
#include "scheduler/Scheduler.h"
#include "renderer/Image.h"
#include "io/MissingFile.h"

namespace gx {

// One pending asynchronous load. Made and deleted on the main thread; the loader only
// fills the images and the success flag, and never reads the callback.
struct TextureCache::AsyncImageRequest {
    std::string filename;
    Callback callback;
    std::string callbackKey;
    // Copied on the main thread, where the setting changes.
    std::string alphaSuffix;
    Image image;
    Image imageAlpha;
    PixelFormat pixelFormat = PixelFormat::AUTO;
    bool loadSuccess = false;
    // The file layer of the moment: the loader reads through it while a reset or a script
    // destroys the layer.
    std::shared_ptr<FileUtils> files;
};

TextureCache::~TextureCache() {
    for (auto& entry : _textures)
        entry.second->release();
    _textures.clear();
    waitForQuit();
    // Requests still pending must not be handed back to a cache that is gone.
    _dispatch.stop();
    for (AsyncImageRequest* request : _asyncStructQueue)
        delete request;
}

void TextureCache::addImageAsync(const std::string& path, const Callback& callback) {
    addImageAsync(path, callback, path);
}

void TextureCache::addImageAsync(const std::string& path, const Callback& callback,
                                 const std::string& callbackKey) {
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string fullPath = fileUtils->fullPathForFilename(path);
    auto found = _textures.find(fullPath);
    if (found != _textures.end()) {
        if (callback)
            callback(found->second);
        return;
    }
    if (fullPath.empty() || !fileUtils->isFileExist(fullPath)) {
        MissingFile::note(path, "image", "TextureCache::addImageAsync");
        if (callback)
            callback(nullptr);
        return;
    }

    if (!_loadingThread) {
        _needQuit = false;
        _loadingThread = std::make_unique<std::thread>(&TextureCache::runImageLoader, this);
    }
    // Also when the dispatch is on a scheduler the Director no longer runs: a script gave it
    // another, and the loads still pending are answered by the one that runs the frames.
    if (_asyncRefCount == 0 || !_dispatch.isOnMain())
        _dispatch.start(
            "TextureCache::addImageAsync", [this](float) { dispatchLoadedImages(); }, 0.0f,
            Scheduler::REPEAT_FOREVER, 0.0f, Director::getInstance()->getScheduler());
    ++_asyncRefCount;

    auto* request = new AsyncImageRequest();
    request->filename = fullPath;
    request->callback = callback;
    request->callbackKey = callbackKey;
    request->pixelFormat = Texture2D::getDefaultAlphaPixelFormat();
    request->alphaSuffix = getETC1AlphaFileSuffix();
    request->files = FileUtils::sharedInstance();
    _asyncStructQueue.push_back(request);
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _requestQueue.push_back(request);
    }
    _sleepCondition.notify_one();
}

void TextureCache::unbindImageAsync(const std::string& callbackKey) {
    for (AsyncImageRequest* request : _asyncStructQueue) {
        if (request->callbackKey == callbackKey)
            request->callback = nullptr;
    }
}

void TextureCache::unbindAllImageAsync() {
    for (AsyncImageRequest* request : _asyncStructQueue)
        request->callback = nullptr;
}

void TextureCache::waitForQuit() {
    {
        // Under the request mutex, so a loader between its check and its wait still wakes.
        std::lock_guard<std::mutex> lock(_requestMutex);
        _needQuit = true;
    }
    _sleepCondition.notify_one();
    if (_loadingThread && _loadingThread->joinable())
        _loadingThread->join();
}

void TextureCache::runImageLoader() {
    for (;;) {
        AsyncImageRequest* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_requestMutex);
            _sleepCondition.wait(lock, [this] { return _needQuit || !_requestQueue.empty(); });
            if (_needQuit)
                return;
            request = _requestQueue.front();
            _requestQueue.pop_front();
        }
        const FileUtils::ThreadScope files(request->files);
        request->loadSuccess = request->image.initWithFullPath(request->filename);
        if (request->loadSuccess && request->image.getFileType() == Image::Format::ETC &&
            !request->alphaSuffix.empty()) {
            const std::string alphaPath = request->filename + request->alphaSuffix;
            if (FileUtils::getInstance()->isFileExist(alphaPath))
                request->imageAlpha.initWithFullPath(alphaPath);
        }
        std::lock_guard<std::mutex> lock(_responseMutex);
        _responseQueue.push_back(request);
    }
}

void TextureCache::dispatchLoadedImages() {
    // Held: a callback may drop the cache's last other reference (a Director reset).
    const RefPtr<TextureCache> keep(this);
    for (;;) {
        AsyncImageRequest* request = nullptr;
        {
            std::lock_guard<std::mutex> lock(_responseMutex);
            if (_responseQueue.empty())
                break;
            request = _responseQueue.front();
            _responseQueue.pop_front();
        }
        // The loader works in request order, so the oldest pending request is this one.
        _asyncStructQueue.pop_front();

        Texture2D* texture = nullptr;
        auto found = _textures.find(request->filename);
        if (found != _textures.end()) {
            texture = found->second;
        } else if (request->loadSuccess) {
            auto* made = new Texture2D();
            if (made->initWithImage(&request->image, request->pixelFormat)) {
                parseNinePatch(made, &request->image, request->filename);
                _textures.emplace(request->filename, made);
                FrameHold::keep(made);
                if (request->imageAlpha.getFileType() == Image::Format::ETC)
                    attachAlpha(made, &request->imageAlpha);
                texture = made;
            } else {
                made->release();
            }
        }
        if (request->callback)
            request->callback(texture);
        delete request;
        --_asyncRefCount;
    }
    if (_asyncRefCount == 0)
        _dispatch.stop();
}

} // namespace gx
