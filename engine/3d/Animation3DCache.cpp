/*
 * Maps each key to an animation holding one reference that nothing here gives up, so a pointer
 * found by a lookup stays valid.
 */
#include "3d/Animation3DCache.h"

#include "3d/Animation3D.h"

namespace gx {

Animation3DCache* Animation3DCache::getInstance() {
    // Never emptied: the animations live as long as the process.
    static Animation3DCache* instance = new Animation3DCache();
    return instance;
}

Animation3D* Animation3DCache::getAnimation(const std::string& key) const {
    auto found = _animations.find(key);
    return found == _animations.end() ? nullptr : found->second;
}

void Animation3DCache::addAnimation(const std::string& key, Animation3D* animation) {
    if (!animation || _animations.count(key))
        return;
    // Taken after the duplicate check, or a refused add would leak a reference.
    animation->retain();
    _animations.emplace(key, animation);
}

} // namespace gx
