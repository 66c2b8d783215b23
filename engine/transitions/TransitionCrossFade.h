#pragma once

#include "transitions/TransitionScene.h"

namespace gx {

// The picture of the out scene fades away over the picture of the in scene. Both scenes
// are drawn once into render textures when the transition starts; only the pictures show.
class TransitionCrossFade : public TransitionScene {
public:
    static TransitionCrossFade* create(float t, Scene* scene);

    // Draws nothing: the layer with the two pictures covers the scenes.
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    // Without its render textures the transition ends at once.
    void onEnter() override;
    void onExit() override;
};

} // namespace gx
