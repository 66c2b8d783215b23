#pragma once

#include "base/BindingAnnotations.h"
#include "transitions/TransitionScene.h"

namespace gx {

class ActionInterval;

// The in scene moves in over the out scene from the left (and the other sides below).
class TransitionMoveInL : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionMoveInL* create(float t, Scene* scene);

    // The in scene's move: to the window's origin over the duration.
    virtual ActionInterval* action();
    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    // Puts the in scene where it starts.
    GX_SCRIPT_REFUSED("the transition's own step; a transition places its scenes when it enters")
    virtual void initScenes();

    void onEnter() override;
};

class TransitionMoveInR : public TransitionMoveInL {
public:
    static TransitionMoveInR* create(float t, Scene* scene);
    void initScenes() override;
};

class TransitionMoveInT : public TransitionMoveInL {
public:
    static TransitionMoveInT* create(float t, Scene* scene);
    void initScenes() override;
};

class TransitionMoveInB : public TransitionMoveInL {
public:
    static TransitionMoveInB* create(float t, Scene* scene);
    void initScenes() override;
};

} // namespace gx
