/*
 * Scrolls a target against the movement of a followed node. Initialisation reads the window size
 * and turns the world rectangle into limits for the target's position; each step then sets that
 * position afresh from the followed node's, so no error builds up and the time passed plays no
 * part. The limits are not updated when the window size changes later.
 */
#include "actions/Follow.h"

#include "2d/Node.h"
#include "base/Log.h"
#include "director/Director.h"

#include <utility>

namespace gx {

namespace {

// The bounds may come in either order.
float clampBetween(float value, float a, float b) {
    if (a > b)
        std::swap(a, b);
    return value < a ? a : (value < b ? value : b);
}

} // namespace

Follow* Follow::create(Node* followedNode, const Rect& rect) {
    return createWithOffset(followedNode, 0.0f, 0.0f, rect);
}

Follow* Follow::createWithOffset(Node* followedNode, float xOffset, float yOffset, const Rect& rect) {
    // Autoreleased only after a successful init; a refused object is still owned here and is
    // deleted directly.
    auto* follow = new (std::nothrow) Follow();
    if (follow && follow->initWithTargetAndOffset(followedNode, xOffset, yOffset, rect)) {
        follow->autorelease();
        return follow;
    }
    delete follow;
    return nullptr;
}

Follow::~Follow() = default;

void Follow::listHolds(std::vector<const Ref*>& holds) const {
    Action::listHolds(holds);
    if (_followedNode)
        holds.push_back(_followedNode.get());
}

bool Follow::initWithTarget(Node* followedNode, const Rect& rect) {
    return initWithTargetAndOffset(followedNode, 0.0f, 0.0f, rect);
}

bool Follow::initWithTargetAndOffset(Node* followedNode, float xOffset, float yOffset, const Rect& rect) {
    if (!followedNode) {
        log("Follow::initWithTarget error: followedNode is nullptr!");
        return false;
    }
    // Checked before any field is written, so a refused call leaves the action as it was.
    if (holdWouldCloseLoop(this, followedNode)) {
        log("Follow::initWithTarget: the followed node holds this action, a cycle");
        return false;
    }
    _followedNode.reset(followedNode);
    _worldRect = rect;
    _boundarySet = !rect.equals(Rect());
    _boundaryFullyCovered = false;

    const Size winSize = Director::getInstance()->getWinSize();
    _fullScreenSize = Vec2(winSize.width, winSize.height);
    _offsetX = xOffset;
    _offsetY = yOffset;
    _halfScreenSize = Vec2(winSize.width * 0.5f + _offsetX, winSize.height * 0.5f + _offsetY);

    if (_boundarySet) {
        // These limit the target's position, not the followed node's, hence the negated signs.
        // With a window 800 wide and a world from 0 to 2000, left is -1200 and right is 0; a node
        // at x = 1900 asks for 400 - 1900 = -1500 and the target stops at -1200.
        _leftBoundary = -((rect.origin.x + rect.size.width) - _fullScreenSize.x);
        _rightBoundary = -rect.origin.x;
        _topBoundary = -rect.origin.y;
        _bottomBoundary = -((rect.origin.y + rect.size.height) - _fullScreenSize.y);
        // A world narrower (or lower) than the window: the target stays at the middle.
        if (_rightBoundary < _leftBoundary)
            _rightBoundary = _leftBoundary = (_leftBoundary + _rightBoundary) / 2;
        // The vertical counterpart: a world 400 high in a window of 600 gives top 0 and bottom
        // 200, and both become 100.
        if (_topBoundary < _bottomBoundary)
            _topBoundary = _bottomBoundary = (_topBoundary + _bottomBoundary) / 2;
        // Also true for a world of exactly the window's size, as its limits coincide without
        // averaging.
        if (_topBoundary == _bottomBoundary && _leftBoundary == _rightBoundary)
            _boundaryFullyCovered = true;
    }
    return true;
}

Follow* Follow::clone() const {
    // Goes through init again, so the copy's limits come from the window size at the time of
    // cloning.
    return createWithOffset(_followedNode.get(), _offsetX, _offsetY, _worldRect);
}

Follow* Follow::reverse() const {
    return clone();
}

void Follow::step(float) {
    if (!_target)
        return;
    if (_boundarySet) {
        if (_boundaryFullyCovered)
            return;
        const Vec2 p = _halfScreenSize - _followedNode->getPosition();
        _target->setPosition(clampBetween(p.x, _leftBoundary, _rightBoundary),
                             clampBetween(p.y, _bottomBoundary, _topBoundary));
    } else {
        _target->setPosition(_halfScreenSize - _followedNode->getPosition());
    }
}

bool Follow::isDone() const {
    // Reads the followed node without a null check, so it relies on a successful init.
    return !_followedNode->isRunning();
}

void Follow::stop() {
    // With the target cleared, a later step returns at its first check.
    _target = nullptr;
    Action::stop();
}

} // namespace gx
