#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/fx/EmptyLayer.h"
#include "game/fx/Particle.h"
#include "math/Mat4.h"

namespace gx {
namespace fx {

struct ParticleArchetype;
struct ParticleLayerArchetype;
class ParticleAffectorList;
class ParticleEmitter;
class ParticleRenderer;

// An effect layer that runs one particle system. Visible time handed over by the effect is
// simulated at the visit in steps of at most one effect frame, so a slow frame never makes
// one long jump. With individual positions particles live in the space of a reference node
// (the effect's particle-space node, else the effect) and stay behind when the effect moves.
// The pool is allocated once; births and deaths only move records inside it. Main thread.
class ParticleLayer : public EmptyLayer {
public:
    static constexpr float kStep = 0.033333335f;

    static ParticleLayer* create();
    ParticleLayer();
    ~ParticleLayer() override;

    void initWithArchetype(const LayerArchetype* archetype) override;
    void onTreeReady() override;
    void restart() override;
    void onVisibilityChanged(int toFrame, int fromFrame) override;
    void advance(float seconds, float frameRate) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;

    // One simulation step: ageing, emission, affectors and movement.
    void stepParticles(float dt);

    // The pool; the first getLiveCount() records are alive.
    std::vector<Particle>& getParticles() { return _particles; }
    // 0 while the layer is not visible.
    int getLiveCount() const { return _visibleNow ? _liveCount : 0; }
    const ParticleArchetype* getParticleArchetype() const { return _particleArchetype; }
    const ParticleLayerArchetype* getParticleLayerArchetype() const;
    ParticleRenderer* getRenderer() const { return _renderer.get(); }
    float getPendingTime() const { return _pendingTime; }
    float getElapsed() const { return _elapsed; }
    const Mat4& getEmitterTransform() const { return _emitterTransform; }

private:
    void resetEmission();
    void emitOne();

    Mat4 _emitterTransform;
    Mat4 _referenceWorld;
    const ParticleArchetype* _particleArchetype = nullptr;
    std::shared_ptr<ParticleRenderer> _renderer;
    std::shared_ptr<ParticleEmitter> _emitter;
    std::shared_ptr<ParticleAffectorList> _affectors;
    std::vector<Particle> _particles;
    float _emitAccumulator = 0.0f;
    float _emitInterval = 0.0f;
    float _elapsed = 0.0f;
    float _pendingTime = 0.0f;
    int32_t _liveCount = 0;
    int32_t _remainingEmits = 0;
    bool _firstStep = true;
};

} // namespace fx
} // namespace gx
