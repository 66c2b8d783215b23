#pragma once

#include <memory>
#include <vector>

#include "2d/Node.h"
#include "base/RefPtr.h"
#include "base/TrackedRef.h"
#include "game/fx/MotionState.h"

namespace gx {
namespace fx {

struct EffectArchetype;
struct LayerArchetype;
class FxEffect;
class Motion;

// A layer of an effect's tree: the root and hang layers are this alone, drawable layers
// derive from it. Visibility is a bit per effect frame; motions run only on visible
// frames; the visible time gathered over an update is handed to `advance` in whole frames.
// Main thread.
class EmptyLayer : public Node {
public:
    static EmptyLayer* create();
    EmptyLayer();
    // The tree of an effect: layers made by type and hung by name, siblings in name order.
    static EmptyLayer* createFromArchetype(const EffectArchetype& archetype, FxEffect* effect);

    ~EmptyLayer() override;

    // Adds the layer as node child and, once the add took it, to the layers this one drives.
    void addChildLayer(EmptyLayer* layer);
    // Frames fromFrame + 1 .. toFrame; toFrame must be above fromFrame.
    void updateFrames(int toFrame, int fromFrame);
    // Depth first: every layer advances by its visible frames since the last hand-over.
    void flushVisibleTime();

    // Once, on the root, when the tree and the effect's batch buffers exist.
    virtual void onTreeReady();
    // Motions and visibility start over (a new play or loop pass).
    virtual void restart();
    virtual void initWithArchetype(const LayerArchetype* archetype);
    virtual void onVisibilityChanged(int toFrame, int fromFrame);
    // Receives the visible time in seconds.
    virtual void advance(float seconds, float frameRate);

    void setEffect(FxEffect* effect);
    // Null without one, and once it is gone.
    FxEffect* getEffect() const;
    // Made for an effect that is gone (a script kept the layer): its drawables' buffers went
    // with the effect, so it draws nothing more.
    bool hasLostEffect() const;

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;
    void setArchetype(const LayerArchetype* archetype) { _archetype = archetype; }
    const LayerArchetype* getArchetype() const { return _archetype; }
    MotionState& getMotionState() { return _motionState; }
    const std::vector<RefPtr<EmptyLayer>>& getChildLayers() const { return _childLayers; }
    bool isVisibleNow() const { return _visibleNow; }
    int getVisibleFrameCount() const { return _visibleFrameCount; }
    std::size_t getMotionCount() const { return _motions.size(); }

protected:
    // Also the layers it drives, wherever they hang.
    void listHolds(std::vector<const Ref*>& holds) const override;

    // Held, not only hung: a layer moved onto a model bone and taken off it again must not
    // leave a dangling entry here.
    std::vector<RefPtr<EmptyLayer>> _childLayers;
    std::vector<std::shared_ptr<Motion>> _motions;
    MotionState _motionState;
    const LayerArchetype* _archetype = nullptr;
    TrackedRef<FxEffect> _effect; // not retained: the effect holds its tree
    int _visibleFrameCount = 0;
    bool _lastVisible = false;
    bool _visibleNow = false;
};

} // namespace fx
} // namespace gx
