#pragma once

#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "base/SizeCaps.h"
#include "math/Size.h"
#include "transitions/TransitionScene.h"

namespace gx {

class NodeGrid;

// The out scene, drawn through a tile grid over the in scene, fades out tile by tile from
// the bottom left towards the top right (and the other directions below).
class TransitionFadeTR : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionFadeTR* create(float t, Scene* scene);

    virtual ActionInterval* actionWithSize(GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& size);
    // The action unchanged.
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void onEnter() override;
    void onExit() override;

    TransitionFadeTR();
    ~TransitionFadeTR() override;

protected:
    void sceneOrder() override;

    RefPtr<NodeGrid> _outSceneProxy;
};

// From the top right towards the bottom left.
class TransitionFadeBL : public TransitionFadeTR {
public:
    static TransitionFadeBL* create(float t, Scene* scene);
    ActionInterval* actionWithSize(GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& size) override;
};

// From the bottom up.
class TransitionFadeUp : public TransitionFadeTR {
public:
    static TransitionFadeUp* create(float t, Scene* scene);
    ActionInterval* actionWithSize(GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& size) override;
};

// From the top down.
class TransitionFadeDown : public TransitionFadeTR {
public:
    static TransitionFadeDown* create(float t, Scene* scene);
    ActionInterval* actionWithSize(GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& size) override;
};

} // namespace gx
