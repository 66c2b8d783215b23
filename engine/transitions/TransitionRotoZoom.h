#pragma once

#include "transitions/TransitionScene.h"

namespace gx {

// The out scene spins away while shrinking to a point; the in scene spins back up.
class TransitionRotoZoom : public TransitionScene {
public:
    static TransitionRotoZoom* create(float t, Scene* scene);

    void onEnter() override;
};

} // namespace gx
