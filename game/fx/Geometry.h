#pragma once

#include <cstdint>
#include <memory>

namespace gx {
class Mat4;
class Renderer;

namespace fx {

class GeometryLayer;
struct GeometryLayerArchetype;

// The shape a geometry layer draws, read from the layer's archetype and material and
// following the layer's motion state.
class Geometry {
public:
    // A cylinder or a plane by the archetype's geometry type; null for a cross plane and
    // for a shape that cannot draw (its log line says why).
    static std::shared_ptr<Geometry> create(GeometryLayer* layer);

    virtual ~Geometry() = default;

    // Takes room in the batch buffers; false when the shape cannot draw.
    virtual bool init() = 0;
    // Once the effect has prepared its batch buffers.
    virtual void bindBuffer() {}
    // The layer's visible time in seconds.
    virtual void update(float dt) = 0;
    virtual void refreshVertices() = 0;
    // Only while the layer is visible.
    virtual void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) = 0;
    virtual void onEnter() {}

    GeometryLayer* getOwner() const { return _owner; }
    const GeometryLayerArchetype& getArchetype() const;

protected:
    GeometryLayer* _owner = nullptr;
};

} // namespace fx
} // namespace gx
