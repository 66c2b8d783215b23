// Layout: a scroll view's inner container visits only the children near the view. A child
// without a size, placed by fraction of the container or turned out of its plane says
// nothing reliable about where it draws and is always visited; a sized child is trusted to
// draw within one view size of its bounding box.
#include "ui/Layout.h"

#include "director/Director.h"
#include "math/AffineTransform.h"

namespace gx {
namespace ui {

namespace {

// Only a node within its parent's plane can be compared with a rectangle of that plane.
bool isPlanar(const Mat4& transform) {
    const float* m = transform.m;
    return m[2] == 0.0f && m[3] == 0.0f && m[6] == 0.0f && m[7] == 0.0f && m[8] == 0.0f && m[9] == 0.0f &&
           m[10] == 1.0f && m[11] == 0.0f && m[14] == 0.0f && m[15] == 1.0f;
}

bool mayBeSkipped(const Node* child) {
    const Size& size = child->getContentSize();
    const Vec2& fraction = child->getPositionNormalized();
    return size.width > 0.0f && size.height > 0.0f && fraction.x == 0.0f && fraction.y == 0.0f &&
           isPlanar(child->getNodeToParentTransform());
}

} // namespace

void Layout::skipFarChildren(Layout* container) {
    container->_skipsFarChildren = true;
}

bool Layout::findNearRegion(Rect* region) const {
    const auto* view = dynamic_cast<const Layout*>(_parent);
    if (!view || !view->isClippingEnabled() || _clippingEnabled)
        return false;
    const Size& viewSize = view->getContentSize();
    if (viewSize.width <= 0.0f || viewSize.height <= 0.0f || !isPlanar(getNodeToParentTransform()))
        return false;
    // One view size round the view keeps what a child draws a little beyond its box.
    const Rect grown(-viewSize.width, -viewSize.height, viewSize.width * 3.0f, viewSize.height * 3.0f);
    *region = RectApplyAffineTransform(grown, getParentToNodeAffineTransform());
    return true;
}

void Layout::nearChildrenVisit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags,
                               const Rect& region) {
    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!visibleByCamera && _parent)
        return;
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const std::uint32_t childFlags = flags | _flagsMissedBySkipped;
    std::uint32_t missed = 0;
    bool skippedAny = false;

    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);

    sortAllChildren();
    sortAllProtectedChildren();
    auto visitChild = [&](Node* child) {
        if (mayBeSkipped(child) && !child->getBoundingBox().intersectsRect(region)) {
            skippedAny = true;
            missed |= childFlags & FLAGS_DIRTY_MASK;
            return;
        }
        child->visit(renderer, _modelViewTransform, childFlags);
    };

    // The protected children are the layout's own backgrounds and always drawn.
    visitBothLists(renderer, childFlags, visibleByCamera, flags, visitChild);

    director->popMatrix(Director::MatrixStackType::MODELVIEW);
    _flagsMissedBySkipped = skippedAny ? (_flagsMissedBySkipped | missed) : 0;
}

} // namespace ui
} // namespace gx
