#pragma once

#include <map>
#include <memory>
#include <vector>

#include "math/Vec4.h"

namespace gx {
namespace fx {

struct Particle;
struct ParticleArchetype;
struct RandomTable;

// Changes live particles over their life. Affectors keep no per-particle state: what
// changes lives in the particle record. Main thread.
//
// ParticleAffector.cpp holds the affectors, ParticleAffectorList.cpp the list.
class ParticleAffector {
public:
    ParticleAffector() = default;
    virtual ~ParticleAffector() = default;
    ParticleAffector(const ParticleAffector&) = delete;
    ParticleAffector& operator=(const ParticleAffector&) = delete;

    virtual void bind(const ParticleArchetype* archetype) = 0;
    // Right after the emitter has set the particle up.
    virtual void onBirth(Particle& particle) = 0;
    // Every simulation step, dt in seconds.
    virtual void update(Particle& particle, float dt) = 0;
};

// Friction per axis and a constant force: the velocity is recomputed from the birth velocity
// and the particle's elapsed time, so it does not drift with the step size.
class PAForce : public ParticleAffector {
public:
    void bind(const ParticleArchetype* archetype) override { _archetype = archetype; }
    void onBirth(Particle& /*particle*/) override {}
    void update(Particle& particle, float dt) override;

private:
    const ParticleArchetype* _archetype = nullptr;
};

// Colour and alpha gradients over the normalised age; each particle follows one gradient of
// each list, chosen at birth.
class PAColor : public ParticleAffector {
public:
    void bind(const ParticleArchetype* archetype) override;
    void onBirth(Particle& particle) override;
    void update(Particle& particle, float dt) override;

private:
    const std::vector<std::map<float, Vec4>>* _colours = nullptr;
    const std::vector<std::map<float, float>>* _alphas = nullptr;
    const RandomTable* _table = nullptr;
};

// Spin: the archetype's angle is the total turn over a life, in degrees.
class PARotation : public ParticleAffector {
public:
    void bind(const ParticleArchetype* archetype) override;
    void onBirth(Particle& particle) override;
    void update(Particle& particle, float dt) override;

private:
    const ParticleArchetype* _archetype = nullptr;
    float _spinMin = 0.0f, _spinRange = 0.0f;
    float _startMin = 0.0f, _startRange = 0.0f;
};

// Size over the life: grow then fade, or fade then grow, optionally eased.
class PAGrowthFade : public ParticleAffector {
public:
    void bind(const ParticleArchetype* archetype) override;
    void onBirth(Particle& /*particle*/) override {}
    void update(Particle& particle, float dt) override;
    // The owning effect's option: above 1 a fade-then-grow particle starts from nothing.
    void setEffectOption(int option) { _effectOption = option; }

private:
    float _growTime = 0.0f;
    float _fadeTime = 0.0f;
    int _effectOption = 0;
    bool _smooth = false;
    bool _growThenFade = false;
};

// Frames of a texture sheet, left to right and top to bottom, one per frame time.
class PAUVStep : public ParticleAffector {
public:
    void bind(const ParticleArchetype* archetype) override;
    void onBirth(Particle& particle) override;
    void update(Particle& particle, float dt) override;

private:
    void setFrame(Particle& particle, int frame) const;

    const RandomTable* _table = nullptr;
    float _frameRange = 0.0f;
    float _frameTime = 0.0f;
    int _columns = 0;
    int _rows = 0;
    float _columnWidth = 0.0f;
    float _rowHeight = 0.0f;
};

// The affectors of one particle layer, in a fixed order; its update also moves the particle.
class ParticleAffectorList {
public:
    ParticleAffectorList() { _affectors.reserve(8); }

    void add(std::unique_ptr<ParticleAffector> affector) { _affectors.push_back(std::move(affector)); }
    void onBirth(Particle& particle);
    void update(Particle& particle, float dt);

    std::size_t size() const { return _affectors.size(); }
    ParticleAffector* at(std::size_t i) const { return _affectors[i].get(); }

private:
    std::vector<std::unique_ptr<ParticleAffector>> _affectors;
};

// Rotation, colour, force, growth-fade and sheet steps, each only when the archetype asks for it.
std::unique_ptr<ParticleAffectorList> createParticleAffectors(const ParticleArchetype* archetype,
                                                              int effectOption);

} // namespace fx
} // namespace gx
