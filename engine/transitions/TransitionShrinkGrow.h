#pragma once

#include "transitions/TransitionScene.h"

namespace gx {

class ActionInterval;

// The out scene shrinks away towards the left while the in scene grows from the right.
class TransitionShrinkGrow : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionShrinkGrow* create(float t, Scene* scene);

    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    void onEnter() override;
};

} // namespace gx
