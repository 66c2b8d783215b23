#pragma once

#include "base/RefPtr.h"
#include "transitions/TransitionScene.h"

namespace gx {

class NodeGrid;

// The out scene, drawn through a tile grid over the in scene, turns its tiles off one by
// one in random order.
class TransitionTurnOffTiles : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionTurnOffTiles* create(float t, Scene* scene);

    // The action unchanged.
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void onEnter() override;
    void onExit() override;

    TransitionTurnOffTiles();
    ~TransitionTurnOffTiles() override;

protected:
    void sceneOrder() override;

    // Draws the out scene through its grid.
    RefPtr<NodeGrid> _outSceneProxy;
};

} // namespace gx
