#pragma once

#include "base/BindingAnnotations.h"
#include "transitions/TransitionScene.h"

namespace gx {

class ActionInterval;

// Both scenes slide together: the in scene pushes the out scene out to the right (and
// the other sides below).
class TransitionSlideInL : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionSlideInL* create(float t, Scene* scene);

    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    // The move both scenes make.
    virtual ActionInterval* action();
    // Puts the in scene where it starts, one window (less half a point) away.
    GX_SCRIPT_REFUSED("the transition's own step; a transition places its scenes when it enters")
    virtual void initScenes();

    void onEnter() override;

protected:
    void sceneOrder() override;
};

class TransitionSlideInR : public TransitionSlideInL {
public:
    static TransitionSlideInR* create(float t, Scene* scene);
    ActionInterval* action() override;
    void initScenes() override;

protected:
    void sceneOrder() override;
};

class TransitionSlideInT : public TransitionSlideInL {
public:
    static TransitionSlideInT* create(float t, Scene* scene);
    ActionInterval* action() override;
    void initScenes() override;

protected:
    void sceneOrder() override;
};

class TransitionSlideInB : public TransitionSlideInL {
public:
    static TransitionSlideInB* create(float t, Scene* scene);
    ActionInterval* action() override;
    void initScenes() override;

protected:
    void sceneOrder() override;
};

} // namespace gx
