/*
 * Gives a node a second list of children, kept apart from the ordinary one, with its own add,
 * remove, reorder and sort calls. Adding or reordering marks the list dirty, and visit sorts it
 * before both lists are walked. Changes to global z order, life-cycle passes, displayed colour and
 * opacity, and camera mask are passed on to this list as well. Handlers that run during adding or
 * removing may change the list or drop nodes, so the code holds nodes and checks parents again
 * around such calls.
 */
#include "2d/ProtectedNode.h"

#include <algorithm>

#include "2d/CalloutHold.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "base/ScriptEngineProtocol.h"
#include "director/Director.h"

namespace gx {

namespace {

// Z order fills the high 32 bits and arrival the low ones, so z decides and arrival breaks ties,
// provided arrival fits in 32 unsigned bits. The result is signed so that negative z sorts first:
// z -1 with arrival 5 gives -4294967291, below the 3 of z 0 with arrival 3.
std::int64_t sortKey(const Node* node) {
    return static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(node->getLocalZOrder())) << 32) |
        node->getOrderOfArrival());
}

// Multiplies as fractions of 255 and truncates: 200 by 128 is 25600 / 255 = 100.39, so 100.
// Scaling by 255 leaves the value as it was.
std::uint8_t scaled(std::uint8_t value, std::uint8_t by) {
    return static_cast<std::uint8_t>(value * by / 255.0);
}

} // namespace

ProtectedNode* ProtectedNode::create() {
    return createAutoreleased<ProtectedNode>();
}

ProtectedNode::~ProtectedNode() {
    // A child that someone else still holds outlives this node and must not keep a pointer to it.
    for (Node* child : _protectedChildren)
        child->setParent(nullptr);
    _protectedChildren.clear();
}

void ProtectedNode::listHolds(std::vector<const Ref*>& holds) const {
    Node::listHolds(holds);
    if (!listsBeyondTreeOnly())
        holds.insert(holds.end(), _protectedChildren.begin(), _protectedChildren.end());
}

void ProtectedNode::addProtectedChild(Node* child) {
    addProtectedChild(child, child ? child->getLocalZOrder() : 0, child ? child->getTag() : -1);
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder) {
    addProtectedChild(child, localZOrder, child ? child->getTag() : -1);
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag) {
    if (!mayTakeChild(child, "ProtectedNode::addProtectedChild"))
        return;
    if (_protectedChildren.empty())
        _protectedChildren.reserve(4);
    _reorderProtectedChildDirty = true;
    _protectedChildren.pushBack(child);
    child->setLocalZOrder(localZOrder);
    child->setTag(tag);
    child->setGlobalZOrder(_globalZOrder);
    child->setParent(this);
    child->updateOrderOfArrival();

    // Held: an enter handler may remove this node or the child, dropping the last reference.
    const CalloutHold keep(this);
    const CalloutHold hold(child);
    if (hasEntered(this)) {
        child->onEnter();
        // onEnter may have removed the child or stopped it, so both are tested before the second
        // call.
        if (_isTransitionFinished && child->getParent() == this && child->isRunning())
            child->onEnterTransitionDidFinish();
    }
    if (_cascadeColorEnabled)
        updateCascadeColor();
    if (_cascadeOpacityEnabled)
        updateCascadeOpacity();
    if (child->getCameraMask() != _cameraMask)
        child->setCameraMask(_cameraMask, true);
}

bool ProtectedNode::tryAddProtectedChild(Node* child) {
    return child != nullptr && tryAddProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

bool ProtectedNode::tryAddProtectedChild(Node* child, int localZOrder) {
    return child != nullptr && tryAddProtectedChild(child, localZOrder, child->getTag());
}

bool ProtectedNode::tryAddProtectedChild(Node* child, int localZOrder, int tag) {
    if (!child)
        return false;
    addProtectedChild(child, localZOrder, tag);
    // Tests the outcome, since the add may be refused or undone by an enter handler. The parent
    // alone is not enough: an ordinary child has the same parent but sits in the other list.
    return child->getParent() == this && _protectedChildren.contains(child);
}

// With duplicate tags the first in list order wins, and sorting can change which one that is.
Node* ProtectedNode::getProtectedChildByTag(int tag) {
    for (Node* child : _protectedChildren) {
        if (child && child->getTag() == tag)
            return child;
    }
    return nullptr;
}

void ProtectedNode::detachProtectedChild(Node* child, bool cleanup) {
    detachFromList(_protectedChildren, child, cleanup);
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup) {
    if (_protectedChildren.getIndex(child) >= 0)
        detachProtectedChild(child, cleanup);
}

void ProtectedNode::removeOwnChild(Node* child, bool cleanup) {
    if (_protectedChildren.getIndex(child) >= 0)
        removeProtectedChild(child, cleanup);
    else
        removeChild(child, cleanup);
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup) {
    if (Node* child = getProtectedChildByTag(tag))
        removeProtectedChild(child, cleanup);
}

void ProtectedNode::removeAllProtectedChildren() {
    removeAllProtectedChildrenWithCleanup(true);
}

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup) {
    const CalloutHold keep(this);
    // A copy that holds each: handlers may change the list while we walk it.
    const Vector<Node*> children = _protectedChildren;
    // Since the walk is over the copy, a child that a handler adds meanwhile is not removed.
    for (Node* child : children) {
        // Skips a child that an earlier handler took away already.
        if (child->getParent() == this)
            detachProtectedChild(child, cleanup);
    }
}

void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder) {
    if (child == nullptr || child->getParent() != this ||
        std::find(_protectedChildren.begin(), _protectedChildren.end(), child) == _protectedChildren.end()) {
        log("ProtectedNode::reorderProtectedChild: the node is not a protected child of this one");
        return;
    }
    // Nothing moves until the next sort. The renewed arrival number matters even when z stays the
    // same, as it is the tie-break there.
    _reorderProtectedChildDirty = true;
    child->updateOrderOfArrival();
    child->setLocalZOrder(localZOrder);
}

void ProtectedNode::sortAllProtectedChildren() {
    if (!_reorderProtectedChildDirty)
        return;
    // std::sort is not stable, so children of equal z get a definite order from the arrival number
    // in the key alone.
    std::sort(_protectedChildren.begin(), _protectedChildren.end(),
              [](const Node* a, const Node* b) { return sortKey(a) < sortKey(b); });
    _reorderProtectedChildDirty = false;
}

void ProtectedNode::setGlobalZOrder(float globalZOrder) {
    Node::setGlobalZOrder(globalZOrder);
    for (Node* child : _protectedChildren)
        child->setGlobalZOrder(globalZOrder);
}

void ProtectedNode::passToParts(LifeCyclePass pass, std::uint32_t call) {
    Node::passToParts(pass, call);
    passToList(_protectedChildren, pass, call);
}

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!_visible)
        return;
    const bool visibleByCamera = isVisitableByVisitingCamera();
    // A node without a parent goes on even when the camera does not see it, and hands
    // visibleByCamera as false to the walk.
    if (!visibleByCamera && _parent)
        return;
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);

    Director* director = Director::getInstance();
    // Paired with popMatrix at the end, so no return may come between them.
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);

    sortAllChildren();
    sortAllProtectedChildren();

    visitBothLists(renderer, flags, visibleByCamera, flags,
                   [&](Node* child) { child->visit(renderer, _modelViewTransform, flags); });

    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

// Protected children take this node's displayed opacity whether or not cascading is on; ordinary
// ones take it just when it is on.
void ProtectedNode::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    _displayedOpacity = scaled(_realOpacity, parentOpacity);
    updateColor();
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children)
            child->updateDisplayedOpacity(_displayedOpacity);
    }
    for (Node* child : _protectedChildren)
        child->updateDisplayedOpacity(_displayedOpacity);
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor.r = scaled(_realColor.r, parentColor.r);
    _displayedColor.g = scaled(_realColor.g, parentColor.g);
    _displayedColor.b = scaled(_realColor.b, parentColor.b);
    updateColor();
    if (_cascadeColorEnabled) {
        for (Node* child : _children)
            child->updateDisplayedColor(_displayedColor);
    }
    for (Node* child : _protectedChildren)
        child->updateDisplayedColor(_displayedColor);
}

void ProtectedNode::disableCascadeOpacity() {
    _displayedOpacity = _realOpacity;
    // 255 is the neutral factor in scaled, so this node no longer dims its children.
    for (Node* child : _children)
        child->updateDisplayedOpacity(255);
    for (Node* child : _protectedChildren)
        child->updateDisplayedOpacity(255);
}

void ProtectedNode::disableCascadeColor() {
    for (Node* child : _children)
        child->updateDisplayedColor(Color3B(255, 255, 255));
    for (Node* child : _protectedChildren)
        child->updateDisplayedColor(Color3B(255, 255, 255));
}

void ProtectedNode::setCameraMask(unsigned short mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    if (applyChildren) {
        // The children get true, so the mask goes on to their own children too.
        for (Node* child : _protectedChildren)
            child->setCameraMask(mask, true);
    }
}

} // namespace gx
