/*
 * Keeps a set of sprites that enter and leave through setTouchEnabled; pickTarget hit-tests them
 * and returns the one touched at the greatest depth.
 */
#include "game/skin/ModelTouchDispatcher.h"

#include "base/Log.h"
#include "game/skin/PickableModelSprite.h"

ModelTouchDispatcher* ModelTouchDispatcher::getInstance() {
    static ModelTouchDispatcher* instance = [] {
        auto* dispatcher = new ModelTouchDispatcher();
        dispatcher->init();
        return dispatcher;
    }();
    return instance;
}

ModelTouchDispatcher::ModelTouchDispatcher() {
    _sprites.reserve(300);
}

void ModelTouchDispatcher::setTouchEnabled(PickableModelSprite* sprite, bool enabled) {
    if (sprite == nullptr) {
        gx::log("ModelTouchDispatcher::setTouchEnabled: the sprite is null");
        return;
    }
    if (enabled)
        _sprites.insert(sprite);
    else
        _sprites.erase(sprite);
}

PickableModelSprite* ModelTouchDispatcher::pickTarget(const gx::Vec2& point, int key) {
    PickableModelSprite* target = nullptr;
    float nearest = 0.0f;
    for (PickableModelSprite* sprite : _sprites) {
        if (key != 0 && sprite->getTouchKey() != key)
            continue;
        float depth = 0.0f;
        // A null target lets the first hit in whatever its depth, even below 0. Of hits at depths
        // 2 and 5 the one at 5 wins; at equal depths the one visited first stays, and the set
        // gives no fixed order.
        if (sprite->hitTestDepth(point, depth) && (target == nullptr || depth > nearest)) {
            target = sprite;
            nearest = depth;
        }
    }
    return target;
}
