/*
 * Keeps one running load per image path: load marks the path, asks the texture cache for the image
 * and, when that finishes, announces it by an event.
 */
#include "game/spx/SPX_ImageGuard.h"

#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "game/spx/SPX_AnimationData.h"
#include "renderer/TextureCache.h"

std::map<std::string, bool>& SPX_ImageGuard::loading() {
    static std::map<std::string, bool> paths;
    return paths;
}

bool SPX_ImageGuard::isLoading(const std::string& path) {
    const auto found = loading().find(path);
    return found != loading().end() && found->second;
}

void SPX_ImageGuard::load(const std::string& path) {
    if (isLoading(path))
        return;
    loading()[path] = true;
    gx::Director::getInstance()->getTextureCache()->addImageAsync(path, [path](gx::Texture2D*) {
        // The path travels whole (no fixed buffer), however long it is.
        std::string finished = path;
        gx::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
            SPX_AnimationData::kImageLoadedEvent, &finished);
        // Cleared after the event, so a load of the same path requested by one of its handlers
        // still finds it running and starts nothing.
        loading()[path] = false;
    });
}
