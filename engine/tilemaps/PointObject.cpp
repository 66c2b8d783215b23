#include "tilemaps/PointObject.h"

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
    _child = nullptr;
    return true;
}

} // namespace gx
