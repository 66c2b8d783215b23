/*
 * Preloads the images of one animation set and announces when the last is in. loadImagesAsync
 * lists the paths that still need loading, listens for finished images and starts the loads;
 * onImageLoaded then strikes out each path as it arrives. A listener still in place marks a
 * preload under way, so a second call starts nothing new.
 */
#include "game/spx/SPX_AnimationData.h"

#include "base/ScriptEngineHolder.h"
#include "director/Director.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerCustom.h"
#include "game/spx/SPX_ImageGuard.h"
#include "io/FileUtils.h"
#include "renderer/TextureCache.h"

SPX_AnimationData::~SPX_AnimationData() {
    // A script may still hold the set (findData, getData): its value reads as dead from now on.
    gx::ScriptEngineHolder::removeScriptValue(this, "SPX_AnimationData");
    // The listener's callback captures this, so it must not outlive the set.
    if (gx::EventListenerCustom* listener = imageListener.get())
        gx::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

bool SPX_AnimationData::loadImagesAsync() {
    if (imagesLoaded || imageListener.get() != nullptr)
        return true;
    gx::Director* director = gx::Director::getInstance();
    gx::FileUtils* files = gx::FileUtils::getInstance();
    pendingImages.clear();
    for (size_t i = 0; i < images.size(); ++i) {
        const std::string path = imagePath(i);
        if (director->getTextureCache()->getTextureForKey(path) == nullptr && files->isFileExist(path))
            pendingImages.push_back(path);
    }
    if (pendingImages.empty()) {
        imagesLoaded = true;
        return false;
    }
    // Added before the first load starts, since a finish announced at once would otherwise go
    // unheard. The event name is shared by all sets, so paths that are not pending here can arrive
    // and are ignored.
    imageListener.reset(director->getEventDispatcher()->addCustomEventListener(
        kImageLoadedEvent, [this](gx::EventCustom* event) {
            if (const auto* path = static_cast<const std::string*>(event->getUserData()))
                onImageLoaded(*path);
        }));
    // Copied: a finish announced at once must not change the list being walked.
    const std::vector<std::string> paths = pendingImages;
    for (const std::string& path : paths)
        SPX_ImageGuard::load(path);
    return true;
}

void SPX_AnimationData::onImageLoaded(const std::string& path) {
    for (size_t i = 0; i < pendingImages.size(); ++i) {
        if (pendingImages[i] != path)
            continue;
        // Order does not matter, so the last path fills the gap: a, b, c without a becomes c, b.
        pendingImages[i] = pendingImages.back();
        pendingImages.pop_back();
        if (pendingImages.empty()) {
            // The flag is set and the listener gone before the announcement, so a handler sees the
            // finished state; no member is touched after it.
            imagesLoaded = true;
            if (gx::EventListenerCustom* listener = imageListener.get())
                gx::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
            imageListener.reset();
            gx::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kAllImagesLoadedEvent,
                                                                                   this);
        }
        return;
    }
}
