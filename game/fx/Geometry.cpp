/*
 * Builds the shape for a geometry layer and gives it typed access to the layer's archetype.
 * create() checks the archetype's type once, sets the owner and then runs init(), and a shape
 * whose init() fails is released there and never handed out.
 */
#include "game/fx/Geometry.h"

#include "game/fx/EffectArchetype.h"
#include "game/fx/GeometryCylinder.h"
#include "game/fx/GeometryLayer.h"
#include "game/fx/GeometryPlane.h"

namespace gx {
namespace fx {

std::shared_ptr<Geometry> Geometry::create(GeometryLayer* layer) {
    const auto* archetype =
        layer != nullptr ? dynamic_cast<const GeometryLayerArchetype*>(layer->getArchetype()) : nullptr;
    if (archetype == nullptr)
        return nullptr;
    std::shared_ptr<Geometry> geometry;
    if (archetype->geometryType == GeometryType::Cylinder)
        geometry = std::make_shared<GeometryCylinder>();
    else if (archetype->geometryType == GeometryType::Plane)
        geometry = std::make_shared<GeometryPlane>();
    else
        return nullptr;
    // Set before init(), which reads the archetype and the effect through the owner.
    geometry->_owner = layer;
    if (!geometry->init())
        return nullptr;
    return geometry;
}

const GeometryLayerArchetype& Geometry::getArchetype() const {
    // The unchecked cast relies on the dynamic_cast in create(), and there must be an owner.
    return static_cast<const GeometryLayerArchetype&>(*_owner->getArchetype());
}

} // namespace fx
} // namespace gx
