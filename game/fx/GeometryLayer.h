#pragma once

#include <memory>

#include "game/fx/EmptyLayer.h"

namespace gx {
namespace fx {

class Geometry;

// A layer that draws one procedural shape (a plane or a cylinder) through its effect's
// batch renderer; a cross plane, or a shape whose buffer was refused, draws nothing.
class GeometryLayer : public EmptyLayer {
public:
    static GeometryLayer* create();

    void initWithArchetype(const LayerArchetype* archetype) override;
    void onTreeReady() override;
    void onVisibilityChanged(int toFrame, int fromFrame) override;
    void advance(float seconds, float frameRate) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    using Node::draw;
    void onEnter() override;

    Geometry* getGeometry() const { return _geometry.get(); }

private:
    std::shared_ptr<Geometry> _geometry;
};

} // namespace fx
} // namespace gx
