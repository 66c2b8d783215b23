#pragma once

#include <cstdint>

#include "game/fx/FxModelSprite.h"
#include "math/Mat4.h"
#include "math/Vec4.h"

namespace gx {
namespace fx {

struct EffectMaterial;
struct MotionState;
struct Particle;
struct ParticleArchetype;

// The model one mesh particle shows: an effect model sprite outside the scene graph, placed,
// sized, turned and coloured by its particle at each draw. Made and released by the model
// renderer, never autoreleased. Main thread.
class ParticleModel : public FxModelSprite {
public:
    ParticleModel(const ParticleArchetype* archetype, const EffectMaterial* material,
                  MotionState* motionState, BatchBufferCallbacks* callbacks);

    // Loads the particle file's model and applies the material; false when it does not load.
    bool loadParticleModel();
    // Queues the model for this particle; nothing while it has no model.
    void drawParticle(Renderer* renderer, const Mat4& transform, std::uint32_t flags,
                      const Particle& particle);

    const Mat4& getModelMatrix() const { return _modelMatrix; }
    const Vec4& getParticleColor() const { return _particleColor; }

private:
    void drawQueued(Renderer* renderer, std::uint32_t flags, const Vec4& effectColor,
                    const Mat4& effectTransform);

    const ParticleArchetype* _particleArchetype;
    Mat4 _modelMatrix;
    Vec4 _particleColor;
};

} // namespace fx
} // namespace gx
