#pragma once

#include "transitions/TransitionScene.h"

namespace gx {

// The out scene shrinks and jumps away; the in scene jumps in and grows back.
class TransitionJumpZoom : public TransitionScene {
public:
    static TransitionJumpZoom* create(float t, Scene* scene);

    void onEnter() override;
};

} // namespace gx
