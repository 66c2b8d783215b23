#pragma once

#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "base/SizeCaps.h"
#include "math/Size.h"
#include "transitions/TransitionScene.h"

namespace gx {

class ActionInterval;
class NodeGrid;

// The out scene curls away like a page from the bottom right corner over the in scene;
// backwards, the in scene uncurls over the out scene.
class TransitionPageTurn : public TransitionScene {
public:
    static TransitionPageTurn* create(float t, Scene* scene, bool backwards);
    // Forwards.
    static TransitionPageTurn* create(float t, Scene* scene);

    GX_SCRIPT_SAFE("a transition is made once: a second init logs and answers false")
    virtual bool initWithDuration(float t, Scene* scene, bool backwards);
    using TransitionScene::initWithDuration;

    // The page curl over the grid, played backwards when the turn is.
    ActionInterval* actionWithSize(GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& vector);

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void onEnter() override;
    void onExit() override;

    TransitionPageTurn();
    ~TransitionPageTurn() override;

protected:
    void sceneOrder() override;

    RefPtr<NodeGrid> _inSceneProxy;
    RefPtr<NodeGrid> _outSceneProxy;
    bool _back = false;
};

} // namespace gx
