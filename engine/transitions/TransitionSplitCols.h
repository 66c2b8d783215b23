#pragma once

#include "base/RefPtr.h"
#include "transitions/TransitionScene.h"

namespace gx {

class NodeGrid;

// The out scene splits into three columns that slide apart; the in scene's columns then
// slide together. Only the grid proxy is drawn, showing one scene at a time.
class TransitionSplitCols : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionSplitCols* create(float t, Scene* scene);

    // The split over half the duration.
    virtual ActionInterval* action();
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void onEnter() override;
    void onExit() override;

    TransitionSplitCols();
    ~TransitionSplitCols() override;

protected:
    // Between the halves: the proxy shows the in scene from then on.
    void switchTargetToInscene();

    RefPtr<NodeGrid> _gridProxy;
};

// The same with three rows.
class TransitionSplitRows : public TransitionSplitCols {
public:
    static TransitionSplitRows* create(float t, Scene* scene);

    ActionInterval* action() override;
};

} // namespace gx
