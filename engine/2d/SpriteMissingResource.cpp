#include "2d/Sprite.h"

#include "director/Director.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerCustom.h"
#include "io/ResourceManager.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

#include <cstring>
#include <functional>

namespace gx {

void Sprite::stopWaiting() {
    EventListenerCustom* listener = _missingListener.get();
    _missingListener.reset();
    if (listener)
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

void Sprite::checkMissing(Texture2D* texture, const std::string& filename) {
    stopWaiting();
    if (!texture->isDefaultTexture())
        return;
    _listedImageSize = ResourceManager::getInstance()->getImageSize(filename);
    // The listener holds this sprite unretained: the destructor removes it first.
    _missingListener.reset(Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        ResourceManager::EVENT_MISSING_RESOURCE_GET, [this, filename](EventCustom* event) {
            const char* name = static_cast<const char*>(event->getUserData());
            if (name && std::strcmp(name, filename.c_str()) == 0)
                onResourceArrived(filename);
        }));
}

void Sprite::onResourceArrived(std::string filename) {
    // One matching event ends the wait, whether or not the file can be read now.
    stopWaiting();
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!texture || texture->isDefaultTexture())
        return;
    setTexture(texture);
    // The rect stays: it already has the listed size.
    refreshStretchFactor();
    rebuildGeometry();
    updateColor();
    // A copy: the callback may replace itself.
    if (const std::function<void()> callback = _updateEndCallback)
        callback();
}

} // namespace gx
