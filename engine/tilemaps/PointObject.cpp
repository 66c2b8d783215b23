/*
 * Builds a ratio-and-offset record in two steps: create fills in both vectors through
 * initWithPoint, which also clears the tracked child, and the caller then attaches the child with
 * setChild.
 */
#include "tilemaps/PointObject.h"

#include "2d/Node.h"

#include <new>

namespace gx {

PointObject* PointObject::create(const Vec2& ratio, const Vec2& offset) {
    auto* point = new (std::nothrow) PointObject();
    if (!point)
        return nullptr;
    point->initWithPoint(ratio, offset);
    point->autorelease();
    return point;
}

bool PointObject::initWithPoint(const Vec2& ratio, const Vec2& offset) {
    _ratio = ratio;
    _offset = offset;
    _child.reset();
    return true;
}

Node* PointObject::getChild() const {
    return _child.peek();
}

void PointObject::setChild(Node* child) {
    _child.reset(child);
}

} // namespace gx
