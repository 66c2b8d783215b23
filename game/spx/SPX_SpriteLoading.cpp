#include "game/spx/SPX_Sprite.h"

#include "director/Director.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerCustom.h"
#include "game/spx/SPX_AnimationData.h"
#include "game/spx/SPX_DataCache.h"
#include "io/ResourceManager.h"

namespace {

gx::EventDispatcher* spriteEvents() {
    return gx::Director::getInstance()->getEventDispatcher();
}

} // namespace

void SPX_Sprite::show(SPX_AnimationData* data) {
    setAnimationData(data);
    applyRequestedAction();
    _loadedDataCountdown = 2;
    _loadedImageCountdown = 2;
}

void SPX_Sprite::loadSource(const std::string& fileName, bool async) {
    if (_data != nullptr ? _data->fileName == fileName : fileName.empty())
        return;
    removeMissingResourceListener();
    removeImagesLoadedListener();
    if (SPX_AnimationData* data = SPX_DataCache::getData(fileName)) {
        _actionIndex = 0;
        if (async && !data->imagesLoaded)
            waitForImages(data);
        else
            show(data);
        return;
    }
    gx::ResourceManager::getInstance()->toDownloadRes(fileName);
    // Asked again: the download handler may have purged the game, and the manager with it.
    // Taking the default clears it, so a default that cannot be loaded either ends here.
    const std::string fallback = gx::ResourceManager::getInstance()->getDefaultSPXSprite();
    if (fallback == fileName)
        return;
    loadSource(fallback, false);
    waitForDownload(fileName);
}

void SPX_Sprite::waitForImages(SPX_AnimationData* data) {
    if (!data->loadImagesAsync() || data->imagesLoaded) {
        removeImagesLoadedListener();
        show(data);
        return;
    }
    removeImagesLoadedListener();
    _imagesLoadedListener.reset(spriteEvents()->addCustomEventListener(
        SPX_AnimationData::kAllImagesLoadedEvent, [this, data](gx::EventCustom* event) {
            if (event->getUserData() != data)
                return;
            // The closure goes with the listener: what it holds is copied out first. The
            // sprite is held, as the handlers that show() calls may remove it.
            const gx::RefPtr<SPX_Sprite> self(this);
            SPX_AnimationData* loaded = data;
            self->removeImagesLoadedListener();
            self->show(loaded);
        }));
}

void SPX_Sprite::waitForDownload(const std::string& fileName) {
    // The default's own load may have started a wait of its own; one listener at a time.
    removeMissingResourceListener();
    _missingResourceListener.reset(spriteEvents()->addCustomEventListener(
        gx::ResourceManager::EVENT_MISSING_RESOURCE_GET, [this, fileName](gx::EventCustom* event) {
            const char* arrived = static_cast<const char*>(event->getUserData());
            if (arrived == nullptr || fileName != arrived)
                return;
            const gx::RefPtr<SPX_Sprite> self(this);
            const std::string name = fileName;
            self->removeMissingResourceListener();
            if (SPX_AnimationData* data = SPX_DataCache::getData(name))
                self->show(data);
        }));
}

void SPX_Sprite::removeMissingResourceListener() {
    if (!_missingResourceListener)
        return;
    spriteEvents()->removeEventListener(_missingResourceListener.get());
    _missingResourceListener.reset();
}

void SPX_Sprite::removeImagesLoadedListener() {
    if (!_imagesLoadedListener)
        return;
    spriteEvents()->removeEventListener(_imagesLoadedListener.get());
    _imagesLoadedListener.reset();
}
