#pragma once

#include <cstdint>

#include "2d/Node.h"
#include "math/Rect.h"
#include "renderer/CustomCommand.h"

namespace gx {

// Clips its subtree to an axis-aligned rectangle with the scissor test, switched on and
// off by two commands around the subtree's commands. By default the rectangle sits at the
// node's world position, scaled by the node's and its ancestors' scales (rotation and
// skew play no part); with useOldWay it is taken as given, in screen points. Nested
// nodes do not intersect: the inner rectangle replaces the outer one, and the inner
// node's end switches the test off for the rest of the outer subtree.
class ClippingRectangleNode : public Node {
public:
    static ClippingRectangleNode* create(const Rect& clippingRegion);
    static ClippingRectangleNode* create();

    // Process-wide: whether regions are screen rectangles.
    static void useOldWay(bool oldWay);

    const Rect& getClippingRegion() const { return _clippingRegion; }
    void setClippingRegion(const Rect& clippingRegion) { _clippingRegion = clippingRegion; }
    bool isClippingEnabled() const { return _clippingEnabled; }
    void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }

    // Queues both commands also while the node is invisible.
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;

    ClippingRectangleNode() = default;
    ~ClippingRectangleNode() override = default;

private:
    void onBeforeVisitScissor();
    void onAfterVisitScissor();

    Rect _clippingRegion;
    bool _clippingEnabled = true;
    CustomCommand _beforeVisitCmdScissor;
    CustomCommand _afterVisitCmdScissor;
};

} // namespace gx
