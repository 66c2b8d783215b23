/*
 * Simulates one particle system as a layer of an effect. advance() banks time and visit() spends
 * it in short steps before asking the renderer to draw, so births, ages and motion change during
 * the visit. stepParticles() keeps the live records packed at the front of the pool, and
 * _liveCount is the boundary that ageing, emission and affectors share. A step does nothing
 * without the renderer, emitter and affectors made by initWithArchetype(), or while the layer is
 * not visible.
 */
#include "game/fx/ParticleLayer.h"

#include <algorithm>
#include <cstdint>

#include "base/SizeCaps.h"
#include "game/fx/EffectArchetype.h"
#include "game/fx/FxEffect.h"
#include "game/fx/ParticleAffector.h"
#include "game/fx/ParticleArchetype.h"
#include "game/fx/ParticleEmitter.h"
#include "game/fx/ParticleRenderer.h"

namespace gx {
namespace fx {

ParticleLayer* ParticleLayer::create() {
    return createAutoreleased<ParticleLayer>();
}

ParticleLayer::ParticleLayer() = default;

ParticleLayer::~ParticleLayer() = default;

const ParticleLayerArchetype* ParticleLayer::getParticleLayerArchetype() const {
    if (_archetype == nullptr || _archetype->type != ELayerTypeParticle)
        return nullptr;
    return static_cast<const ParticleLayerArchetype*>(_archetype);
}

void ParticleLayer::initWithArchetype(const LayerArchetype* archetype) {
    // The base call goes first because the lookup below reads _archetype. The particle archetype
    // must be stored before the renderer is made: ParticleRenderer::create() asks this layer for
    // it.
    EmptyLayer::initWithArchetype(archetype);
    const ParticleLayerArchetype* layer = getParticleLayerArchetype();
    _particleArchetype = layer != nullptr ? layer->particle : nullptr;
    if (_particleArchetype == nullptr)
        return;
    _renderer = ParticleRenderer::create(this);
    _emitter = ParticleEmitter::create(_particleArchetype);
    const FxEffect* effect = getEffect();
    _affectors = createParticleAffectors(_particleArchetype, effect != nullptr ? effect->getOption() : 0);
    _particles.assign(static_cast<std::size_t>(std::max(_particleArchetype->poolSize, 0)), Particle());
    _liveCount = 0;
    // Seconds between births: 2 s for 4 particles gives 0.5 s.
    _emitInterval = _particleArchetype->emitDuration / _particleArchetype->emitCount;
    resetEmission();
}

void ParticleLayer::resetEmission() {
    _firstStep = true;
    _elapsed = 0.0f;
    if (_particleArchetype != nullptr)
        _remainingEmits = static_cast<int32_t>(_particleArchetype->emitCount);
    // A full interval is already owed, so the first step with any time in it passes the emission
    // test instead of waiting.
    _emitAccumulator = _emitInterval;
}

void ParticleLayer::onTreeReady() {
    EmptyLayer::onTreeReady();
    if (_renderer)
        _renderer->bindBuffer();
}

// Live particles, motions and child layers stay as they are: a loop of the effect lets the
// running particles finish.
void ParticleLayer::restart() {
    resetEmission();
}

// Unlike restart(), this also drops the live particles, so the system begins again from an empty
// pool.
void ParticleLayer::onVisibilityChanged(int /*toFrame*/, int /*fromFrame*/) {
    resetEmission();
    _liveCount = 0;
}

void ParticleLayer::advance(float seconds, float /*frameRate*/) {
    _pendingTime += seconds;
}

void ParticleLayer::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (hasLostEffect())
        return;
    EmptyLayer::visit(renderer, parentTransform, parentFlags);
    const bool individual = _particleArchetype != nullptr && _particleArchetype->useIndividualPos;
    if (individual) {
        Node* reference = nullptr;
        if (FxEffect* effect = getEffect()) {
            reference = effect->getParticleSpaceNode();
            if (reference == nullptr)
                reference = effect;
        }
        _referenceWorld = reference != nullptr ? reference->getNodeToWorldTransform() : Mat4::IDENTITY;
        // Takes layer space to reference space and has to be ready before the steps. Particles
        // born through it stay in reference space, which is why the draw below uses
        // _referenceWorld.
        Mat4::multiply(_referenceWorld.getInversed(), _modelViewTransform, &_emitterTransform);
    }
    for (std::uint32_t steps = 0; _pendingTime > 0.0f; ++steps) {
        if (steps == gx::SizeCaps::kStepsPerFrame) {
            // Whatever the time scale or speed, a frame runs a bounded number of steps: the
            // time past them is dropped, as frames a busy device cannot show are.
            _pendingTime = 0.0f;
            break;
        }
        // 0.08 s of pending time becomes steps of about 0.033, 0.033 and 0.013 s.
        const float step = std::min(_pendingTime, kStep);
        _pendingTime = step < _pendingTime ? _pendingTime - step : 0.0f;
        stepParticles(step);
    }
    if (_renderer)
        _renderer->draw(renderer, individual ? _referenceWorld : _modelViewTransform, 0);
}

void ParticleLayer::emitOne() {
    Particle& particle = _particles[static_cast<std::size_t>(_liveCount)];
    ++_liveCount;
    const FxEffect* effect = getEffect();
    _emitter->emit(particle, _emitterTransform, effect != nullptr && effect->isAttachedToModel());
}

void ParticleLayer::stepParticles(float dt) {
    const int32_t pool = static_cast<int32_t>(_particles.size());
    if (!_visibleNow || pool == 0 || !_renderer || !_emitter || !_affectors)
        return;
    const ParticleArchetype& archetype = *_particleArchetype;

    // Ageing: a dead record takes the last live one, which is aged in the same pass.
    for (int32_t i = 0; i < _liveCount;) {
        Particle& particle = _particles[static_cast<std::size_t>(i)];
        particle.age += dt / particle.lifetime;
        if (particle.age > 1.0f) {
            --_liveCount;
            // i stays put, so the record moved in is aged next. For the last record this copies it
            // onto itself and the loop ends.
            particle = _particles[static_cast<std::size_t>(_liveCount)];
        } else {
            ++i;
        }
    }

    _emitAccumulator += dt;
    _elapsed += dt;
    // With an interval of 0.01 s and 0.0433 s accumulated, four births leave 0.0033 s for later
    // steps. While the pool is full the accumulator keeps growing, so births still owed follow
    // once records die.
    while (_liveCount < pool) {
        if (_emitAccumulator <= _emitInterval || _remainingEmits < 1)
            break;
        if (_firstStep && !archetype.useTimeGrowth) {
            // Pre-warm: fill the system as if it had run for a whole period, dropping the
            // particles that would already be dead.
            const int32_t count = static_cast<int32_t>(archetype.emitCount - static_cast<float>(_liveCount));
            // With 4 particles 0.5 s apart the head starts are 1.5, 1.0, 0.5 and 0 s; a lifetime
            // of 1 s drops the first. Survivors run through the affectors in kStep pieces to catch
            // up.
            for (int32_t j = count; j >= 1 && _liveCount < pool; --j) {
                // Taken before emitOne() raises _liveCount, so it names the record about to be
                // filled.
                Particle& particle = _particles[static_cast<std::size_t>(_liveCount)];
                emitOne();
                float headStart = _emitInterval * static_cast<float>(j - 1);
                if (headStart > particle.lifetime) {
                    --_liveCount;
                    continue;
                }
                _affectors->onBirth(particle);
                while (headStart > 0.0f) {
                    headStart -= kStep;
                    particle.age += kStep / particle.lifetime;
                    _affectors->update(particle, kStep);
                }
            }
            break;
        }
        const int32_t mode = archetype.emitType;
        if (!_firstStep && mode == static_cast<int32_t>(EmitType::Burst))
            break;
        // This mode counts its births down from emitCount and also ends with emitDuration; the
        // others leave _remainingEmits as reset.
        if (mode == static_cast<int32_t>(EmitType::UntilStop)) {
            if (_elapsed > archetype.emitDuration)
                break;
            --_remainingEmits;
        }
        Particle& particle = _particles[static_cast<std::size_t>(_liveCount)];
        emitOne();
        _affectors->onBirth(particle);
        _emitAccumulator -= _emitInterval;
    }
    _firstStep = false;

    for (int32_t i = 0; i < _liveCount; ++i)
        _affectors->update(_particles[static_cast<std::size_t>(i)], dt);
    _renderer->update(dt);
}

} // namespace fx
} // namespace gx
