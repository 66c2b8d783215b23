#pragma once

#include "transitions/TransitionScene.h"

namespace gx {

// Flips that also zoom: the out scene shrinks to half while it turns away, the in scene
// grows back from half while it turns in.
class TransitionZoomFlipX : public TransitionSceneOriented {
public:
    // Without an orientation the new scene comes over from the right.
    static TransitionZoomFlipX* create(float t, Scene* scene);
    static TransitionZoomFlipX* create(float t, Scene* scene, Orientation orientation);

    void onEnter() override;
};

// Without an orientation the new scene comes up over.
class TransitionZoomFlipY : public TransitionSceneOriented {
public:
    static TransitionZoomFlipY* create(float t, Scene* scene);
    static TransitionZoomFlipY* create(float t, Scene* scene, Orientation orientation);

    void onEnter() override;
};

// Without an orientation the new scene comes over from the right.
class TransitionZoomFlipAngular : public TransitionSceneOriented {
public:
    static TransitionZoomFlipAngular* create(float t, Scene* scene);
    static TransitionZoomFlipAngular* create(float t, Scene* scene, Orientation orientation);

    void onEnter() override;
};

} // namespace gx
