#pragma once

#include "actions/Action.h"
#include "base/RefPtr.h"
#include "math/Rect.h"
#include "math/Vec2.h"

namespace gx {

// Moves its target (usually a layer) so that the followed node stays at the middle of
// the window, shifted by the offsets. With a world rectangle the target stays within
// it; a world smaller than the window in both directions keeps the target where it is.
// Done once the followed node leaves the running scene.
class Follow : public Action {
public:
    // A zero rectangle means no boundary.
    static Follow* create(Node* followedNode, const Rect& rect = Rect());
    static Follow* createWithOffset(Node* followedNode, float xOffset, float yOffset,
                                    const Rect& rect = Rect());
    // Null, or a followed node that holds this action, is refused with a log line, and false.
    bool initWithTarget(Node* followedNode, const Rect& rect = Rect());
    bool initWithTargetAndOffset(Node* followedNode, float xOffset, float yOffset, const Rect& rect = Rect());
    ~Follow() override;

    bool isBoundarySet() const { return _boundarySet; }
    void setBoundarySet(bool value) { _boundarySet = value; }

    Follow* clone() const override;
    Follow* reverse() const override;
    void step(float dt) override;
    bool isDone() const override;
    void stop() override;

protected:
    void listHolds(std::vector<const Ref*>& holds) const override;

private:
    RefPtr<Node> _followedNode;
    bool _boundarySet = false;
    bool _boundaryFullyCovered = false;
    Vec2 _halfScreenSize;
    Vec2 _fullScreenSize;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    float _topBoundary = 0.0f;
    float _bottomBoundary = 0.0f;
    float _offsetX = 0.0f;
    float _offsetY = 0.0f;
    Rect _worldRect;
};

} // namespace gx
