/*
 * Builds a layer's affectors from its archetype and runs them for each particle.
 * createParticleAffectors adds an affector for each feature the archetype turns on, bound before
 * it enters the list; the list's onBirth and update then call them in the order they were added.
 */
#include "game/fx/ParticleAffector.h"

#include <new>

#include "game/fx/Particle.h"
#include "game/fx/ParticleArchetype.h"

namespace gx {
namespace fx {

namespace {

template <class T> void appendAffector(ParticleAffectorList& list, const ParticleArchetype* archetype) {
    std::unique_ptr<T> affector(new (std::nothrow) T());
    // An affector that cannot be allocated is left out and the layer runs without it.
    if (!affector)
        return;
    affector->bind(archetype);
    list.add(std::move(affector));
}

} // namespace

void ParticleAffectorList::onBirth(Particle& particle) {
    for (const auto& affector : _affectors)
        affector->onBirth(particle);
}

void ParticleAffectorList::update(Particle& particle, float dt) {
    for (const auto& affector : _affectors)
        affector->update(particle, dt);
    // Moved after the affectors, so the step uses the velocity PAForce has just set.
    particle.position.x += particle.velocity.x * dt;
    particle.position.y += particle.velocity.y * dt;
    particle.position.z += particle.velocity.z * dt;
}

std::unique_ptr<ParticleAffectorList> createParticleAffectors(const ParticleArchetype* archetype,
                                                              int effectOption) {
    auto list = std::make_unique<ParticleAffectorList>();
    // No archetype gives an empty list, not null; its update still moves particles.
    if (archetype == nullptr)
        return list;
    const ParticleArchetype& a = *archetype;
    if (a.useAutoRotation)
        appendAffector<PARotation>(*list, archetype);
    if ((a.useAlphaAnimation && !a.alphaMixers.empty()) || (a.useColourAnimation && !a.colourMixers.empty()))
        appendAffector<PAColor>(*list, archetype);
    if (a.useFriction || a.useForce)
        appendAffector<PAForce>(*list, archetype);
    if (a.useGrowthFade) {
        std::unique_ptr<PAGrowthFade> growthFade(new (std::nothrow) PAGrowthFade());
        if (growthFade) {
            growthFade->bind(archetype);
            growthFade->setEffectOption(effectOption);
            list->add(std::move(growthFade));
        }
    }
    if (a.useUvStep)
        appendAffector<PAUVStep>(*list, archetype);
    return list;
}

} // namespace fx
} // namespace gx
