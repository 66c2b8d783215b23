#pragma once

#include <cstdint>
#include <memory>

namespace gx {
class Mat4;
class Renderer;

namespace fx {

class ParticleLayer;
struct ParticleArchetype;

// Turns the live particles of one particle layer into geometry of its effect's batch
// buffers. The layer makes it once, hands it the step times of the simulation and asks it
// to draw once per visit, after the simulation has caught up. Main thread.
class ParticleRenderer {
public:
    // By the layer's particle kind: quads for kinds 0 and 1, models for kind 2; null for
    // any other kind. Binds the renderer to the layer before returning it.
    static std::unique_ptr<ParticleRenderer> create(ParticleLayer* owner);

    virtual ~ParticleRenderer() = default;
    ParticleRenderer(const ParticleRenderer&) = delete;
    ParticleRenderer& operator=(const ParticleRenderer&) = delete;

    ParticleLayer* getOwner() const { return _owner; }
    const ParticleArchetype* getArchetype() const;

    // Takes room in the effect's batch buffers (before they are prepared).
    virtual void bind() = 0;
    // After the effect has prepared its batch buffers.
    virtual void bindBuffer() = 0;
    // After every simulation step, with that step's time in seconds.
    virtual void update(float dt) = 0;
    // Once per visit: queues the live particles into the batch buffers.
    virtual void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) = 0;

protected:
    ParticleRenderer() = default;

    ParticleLayer* _owner = nullptr; // set by create, never null afterwards
};

} // namespace fx
} // namespace gx
