#pragma once

#include "base/BindingAnnotations.h"
#include "base/Types.h"
#include "transitions/TransitionScene.h"

namespace gx {

// The screen fades to a colour over the out scene, the scenes swap while it is covered,
// and the colour fades away over the in scene.
class TransitionFade : public TransitionScene {
public:
    // The tag of the layer the fade (and the cross-fade) add over both scenes.
    static constexpr int FADE_LAYER_TAG = static_cast<int>(0xFADEFADE);

    // Black.
    static TransitionFade* create(float t, Scene* scene);
    static TransitionFade* create(float t, Scene* scene, const Color3B& color);

    GX_SCRIPT_SAFE("a transition is made once: a second init logs and answers false")
    bool initWithDuration(float t, Scene* scene) override;
    virtual bool initWithDuration(float t, Scene* scene, const Color3B& color);

    void onEnter() override;
    void onExit() override;

protected:
    // Its alpha stays 0: the layer starts clear and the fade brings it up.
    Color4B _color;
};

} // namespace gx
