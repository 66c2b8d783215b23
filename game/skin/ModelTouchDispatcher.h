#pragma once

#include <unordered_set>

#include "2d/Node.h"
#include "base/BindingAnnotations.h"
#include "math/Vec2.h"

class PickableModelSprite;

// The process-wide set of pickable models that take part in picking, and the pick over it.
// Scripts convert a touch to a point in the scene's x-y plane and ask. Main thread.
class ModelTouchDispatcher : public gx::Node {
public:
    // Made on first use, never released.
    static ModelTouchDispatcher* getInstance();

    // The registered sprite under the point whose touched face is nearest (greatest depth);
    // key 0 considers every sprite, another only sprites of that touch key. Null: none.
    PickableModelSprite* pickTarget(const gx::Vec2& point, int key = 0);
    void setTouchEnabled(GX_NOT_NULL PickableModelSprite* sprite, bool enabled);

private:
    ModelTouchDispatcher();

    // Not retained: a sprite takes itself out as it goes.
    std::unordered_set<PickableModelSprite*> _sprites;
};
