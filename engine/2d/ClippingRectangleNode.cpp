/*
 * Clips a node and its children to a rectangle by queuing one command before Node::visit that
 * turns the GL scissor test on and one after it that turns the test off. The rectangle is worked
 * out when the first command runs, so it follows the node's position and scale at that moment, not
 * those during visit. Both callbacks capture this, so the node must live until the renderer has
 * run them.
 */
#include "2d/ClippingRectangleNode.h"

#include <GLES2/gl2.h>

#include "director/Director.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"

namespace gx {

namespace {
// Shared by all nodes of this class, so a switch affects each one from its next scissor command
// on.
bool s_useOldWay = false;
} // namespace

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& clippingRegion) {
    ClippingRectangleNode* node = createAutoreleased<ClippingRectangleNode>();
    if (node)
        node->setClippingRegion(clippingRegion);
    return node;
}

ClippingRectangleNode* ClippingRectangleNode::create() {
    return createAutoreleased<ClippingRectangleNode>();
}

void ClippingRectangleNode::useOldWay(bool oldWay) {
    s_useOldWay = oldWay;
}

void ClippingRectangleNode::onBeforeVisitScissor() {
    if (!_clippingEnabled)
        return;
    glEnable(GL_SCISSOR_TEST);
    GLView* view = Director::getInstance()->getOpenGLView();
    if (view == nullptr)
        return;
    // Here the region goes to the view as it stands, without the scale or position of the node.
    if (s_useOldWay) {
        view->setScissorInPoints(_clippingRegion.origin.x, _clippingRegion.origin.y,
                                 _clippingRegion.size.width, _clippingRegion.size.height);
        return;
    }
    float scaleX = _scaleX;
    float scaleY = _scaleY;
    // Scales multiply up the parent chain: a region 100 wide, with an own scale of 2 and a
    // parent's of 1.5, gives a scissor 300 wide.
    for (const Node* parent = _parent; parent != nullptr; parent = parent->getParent()) {
        scaleX *= parent->getScaleX();
        scaleY *= parent->getScaleY();
    }
    const Vec2 position = convertToWorldSpace(_clippingRegion.origin);
    view->setScissorInPoints(position.x, position.y, _clippingRegion.size.width * scaleX,
                             _clippingRegion.size.height * scaleY);
}

void ClippingRectangleNode::onAfterVisitScissor() {
    if (_clippingEnabled)
        glDisable(GL_SCISSOR_TEST);
}

void ClippingRectangleNode::visit(Renderer* renderer, const Mat4& parentTransform,
                                  std::uint32_t parentFlags) {
    _beforeVisitCmdScissor.init(_globalZOrder);
    _beforeVisitCmdScissor.func = [this] { onBeforeVisitScissor(); };
    renderer->addCommand(&_beforeVisitCmdScissor);

    Node::visit(renderer, parentTransform, parentFlags);

    _afterVisitCmdScissor.init(_globalZOrder);
    _afterVisitCmdScissor.func = [this] { onAfterVisitScissor(); };
    renderer->addCommand(&_afterVisitCmdScissor);
}

} // namespace gx
