#pragma once

#include "transitions/TransitionScene.h"

namespace gx {

class ProgressTimer;
class RenderTexture;

// A picture of one scene, taken when the transition starts, is revealed or hidden by a
// progress timer over the live other scene. Used directly, or when the picture cannot be
// taken, the transition ends at once.
class TransitionProgress : public TransitionScene {
public:
    // The tag of the progress timer the transitions add over both scenes.
    static constexpr int PROGRESS_TIMER_TAG = 0xC001;

    static TransitionProgress* create(float t, Scene* scene);

    void onEnter() override;
    void onExit() override;

protected:
    // The timer showing the picture; none here.
    virtual ProgressTimer* progressTimerNodeWithRenderTexture(RenderTexture* texture);
    // Which scene the picture is of and the percentages the timer runs between.
    virtual void setupTransition();
    void sceneOrder() override;

    float _to = 0.0f;
    float _from = 0.0f;
    // The in or the out scene; not retained.
    Scene* _sceneToBeModified = nullptr;
};

// A clock hand sweeps the picture of the out scene away anticlockwise.
class TransitionProgressRadialCCW : public TransitionProgress {
public:
    static TransitionProgressRadialCCW* create(float t, Scene* scene);

protected:
    ProgressTimer* progressTimerNodeWithRenderTexture(RenderTexture* texture) override;
};

// The same clockwise.
class TransitionProgressRadialCW : public TransitionProgress {
public:
    static TransitionProgressRadialCW* create(float t, Scene* scene);

protected:
    ProgressTimer* progressTimerNodeWithRenderTexture(RenderTexture* texture) override;
};

// The picture of the out scene shrinks towards its right edge.
class TransitionProgressHorizontal : public TransitionProgress {
public:
    static TransitionProgressHorizontal* create(float t, Scene* scene);

protected:
    ProgressTimer* progressTimerNodeWithRenderTexture(RenderTexture* texture) override;
};

// The picture of the out scene shrinks towards its bottom edge.
class TransitionProgressVertical : public TransitionProgress {
public:
    static TransitionProgressVertical* create(float t, Scene* scene);

protected:
    ProgressTimer* progressTimerNodeWithRenderTexture(RenderTexture* texture) override;
};

// A picture of the in scene grows from the centre over the live out scene.
class TransitionProgressInOut : public TransitionProgress {
public:
    static TransitionProgressInOut* create(float t, Scene* scene);

protected:
    ProgressTimer* progressTimerNodeWithRenderTexture(RenderTexture* texture) override;
    void setupTransition() override;
};

// The picture of the out scene shrinks into the centre.
class TransitionProgressOutIn : public TransitionProgress {
public:
    static TransitionProgressOutIn* create(float t, Scene* scene);

protected:
    ProgressTimer* progressTimerNodeWithRenderTexture(RenderTexture* texture) override;
};

} // namespace gx
