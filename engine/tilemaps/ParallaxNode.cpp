/*
 * Keeps a PointObject for each child that was added with a ratio, and rewrites the children's
 * local positions from those records. addChild places the child and stores its record, visit
 * recomputes the positions once the node or an ancestor has moved, and onChildDetached drops the
 * record. Records go as children leave, so visit finds a child behind each one.
 */
#include "tilemaps/ParallaxNode.h"

#include <new>

#include "base/Log.h"
#include "base/RefArray.h"
#include "tilemaps/PointObject.h"

namespace gx {

ParallaxNode* ParallaxNode::create() {
    auto* node = new (std::nothrow) ParallaxNode();
    if (node)
        node->autorelease();
    return node;
}

ParallaxNode::ParallaxNode() {
    _parallaxArray = refArrayNew(5);
}

ParallaxNode::~ParallaxNode() {
    if (_parallaxArray)
        refArrayFree(&_parallaxArray);
}

void ParallaxNode::addChild(Node* child) {
    Node::addChild(child);
}

void ParallaxNode::addChild(Node* child, int zOrder) {
    Node::addChild(child, zOrder);
}

void ParallaxNode::addChild(Node* /*child*/, int /*zOrder*/, int /*tag*/) {
    log("ParallaxNode::addChild: a child needs a ratio and an offset");
}

void ParallaxNode::addChild(Node* /*child*/, int /*zOrder*/, const std::string& /*name*/) {
    log("ParallaxNode::addChild: a child needs a ratio and an offset");
}

void ParallaxNode::addChild(Node* child, int zOrder, const Vec2& ratio, const Vec2& offset) {
    // A child that cannot be added keeps no record, so nothing moves a node of another parent
    // or one the add refused (a transition, a node holding this one).
    if (!mayTakeChild(child, "ParallaxNode::addChild"))
        return;
    const Vec2 p = absolutePosition();
    // Subtracting p cancels the position the child inherits from this node and its ancestors. With
    // p.x = 100, ratio 0.5 and offset 10 the local x is 10 + 50 - 100 = -40, which lands at 60
    // overall.
    child->setPosition(Vec2(offset.x + p.x * ratio.x - p.x, offset.y + p.y * ratio.y - p.y));
    Node::addChild(child, zOrder, child->getName());
    // Recorded once the add took it, unless its enter handler took it away again.
    if (child->getParent() != this)
        return;
    PointObject* point = PointObject::create(ratio, offset);
    point->setChild(child);
    refArrayAppendWithResize(_parallaxArray, point);
}

void ParallaxNode::onChildDetached(Node* child) {
    Node::onChildDetached(child);
    for (ssize_t i = 0; i < _parallaxArray->count; ++i) {
        auto* point = static_cast<PointObject*>(_parallaxArray->items[i]);
        if (point->getChild() == child) {
            refArrayRemoveAt(_parallaxArray, i, true);
            break;
        }
    }
}

Vec2 ParallaxNode::absolutePosition() const {
    Vec2 position = getPosition();
    // Only positions are summed; an ancestor's scale or rotation has no part in it.
    for (const Node* node = getParent(); node; node = node->getParent())
        position = position + node->getPosition();
    return position;
}

void ParallaxNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    const Vec2 p = absolutePosition();
    // A child added since the last move was already placed by addChild with the same formula, so
    // an unchanged position needs no pass over the records.
    if (!p.equals(_lastPosition)) {
        for (ssize_t i = 0; i < _parallaxArray->count; ++i) {
            auto* point = static_cast<PointObject*>(_parallaxArray->items[i]);
            const Vec2& ratio = point->getRatio();
            const Vec2& offset = point->getOffset();
            point->getChild()->setPosition(
                Vec2(offset.x + p.x * ratio.x - p.x, offset.y + p.y * ratio.y - p.y));
        }
        _lastPosition = p;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

} // namespace gx
