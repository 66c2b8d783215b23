#pragma once

#include "transitions/TransitionScene.h"

namespace gx {

// The out scene turns away about the vertical axis, then the in scene turns in.
class TransitionFlipX : public TransitionSceneOriented {
public:
    // Without an orientation the new scene comes over from the right.
    static TransitionFlipX* create(float t, Scene* scene);
    static TransitionFlipX* create(float t, Scene* scene, Orientation orientation);

    void onEnter() override;
};

// The same about the horizontal axis; without an orientation the new scene comes up over.
class TransitionFlipY : public TransitionSceneOriented {
public:
    static TransitionFlipY* create(float t, Scene* scene);
    static TransitionFlipY* create(float t, Scene* scene, Orientation orientation);

    void onEnter() override;
};

// The same about a slanted axis; without an orientation the new scene comes from the right.
class TransitionFlipAngular : public TransitionSceneOriented {
public:
    static TransitionFlipAngular* create(float t, Scene* scene);
    static TransitionFlipAngular* create(float t, Scene* scene, Orientation orientation);

    void onEnter() override;
};

} // namespace gx
