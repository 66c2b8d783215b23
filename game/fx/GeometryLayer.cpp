/*
 * Forwards a layer's life cycle to the one shape it owns: made with the archetype, bound once the
 * tree is ready, drawn only while visible. Each forward checks for a missing shape first.
 */
#include "game/fx/GeometryLayer.h"

#include "game/fx/Geometry.h"

namespace gx {
namespace fx {

GeometryLayer* GeometryLayer::create() {
    return createAutoreleased<GeometryLayer>();
}

void GeometryLayer::initWithArchetype(const LayerArchetype* archetype) {
    EmptyLayer::initWithArchetype(archetype);
    _geometry = Geometry::create(this);
}

void GeometryLayer::onTreeReady() {
    EmptyLayer::onTreeReady();
    if (_geometry)
        _geometry->bindBuffer();
}

void GeometryLayer::onVisibilityChanged(int /*toFrame*/, int /*fromFrame*/) {
    if (_geometry)
        _geometry->refreshVertices();
}

void GeometryLayer::advance(float seconds, float /*frameRate*/) {
    // Time is passed on even while the layer is hidden; a plane adds it up until a draw uses it.
    if (_geometry)
        _geometry->update(seconds);
}

void GeometryLayer::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (_geometry && _visibleNow)
        _geometry->draw(renderer, transform, flags);
}

void GeometryLayer::onEnter() {
    EmptyLayer::onEnter();
    if (_geometry)
        _geometry->onEnter();
}

} // namespace fx
} // namespace gx
