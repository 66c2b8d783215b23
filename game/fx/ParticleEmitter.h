#pragma once

#include <memory>

#include "math/Vec3.h"

namespace gx {
class Mat4;

namespace fx {

struct Particle;
struct ParticleArchetype;
struct RandomTable;

// Gives each new particle of a layer its starting state: table index, lifetime, speed, size,
// shape, birth position on the emitter's shape and flight direction. Keeps no particles; the
// only state that changes is the next index, which cycles through 0 .. emit count - 1 and is
// never reset. The shapes below override the placements; aiming is shared. Main thread.
//
// ParticleEmitter.cpp holds emission and aiming, ParticleEmitterShapes.cpp the shapes.
class ParticleEmitter {
public:
    // The class of the archetype's emitter shape (another value makes this base emitter,
    // which places every particle at the origin).
    static std::unique_ptr<ParticleEmitter> create(const ParticleArchetype* archetype);

    ParticleEmitter() = default;
    virtual ~ParticleEmitter() = default;
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    // Picks the speed table from the motion type, then sets the shape up.
    void bind(const ParticleArchetype* archetype);
    // worldMatrix and keepShape matter only with individual positions: the particle is placed
    // in the world, and its shape takes the world scale unless keepShape is set.
    void emit(Particle& particle, const Mat4& worldMatrix, bool keepShape);

    int getNextIndex() const { return _nextIndex; }

    virtual void setUp() {}
    virtual void placeAtVertex(Particle& particle);
    virtual void placeOnEdge(Particle& particle);
    virtual void placeOnSurface(Particle& particle);
    virtual void placeInVolume(Particle& particle);
    virtual void aimRandom(Particle& particle);
    virtual void aimHorizontal(Particle& particle);
    virtual void aimFixed(Particle& particle);
    virtual void aimAtDestination(Particle& particle);
    virtual void aimInward(Particle& particle);
    virtual void aimOutward(Particle& particle);

protected:
    // Value `particle.index` of a table, in [0, 1]. An index past the table wraps rather than
    // reading past it; a missing table reads 0.
    static float tableValue(const RandomTable* table, int index);
    struct PlacementValues {
        float a, b, c;
    };
    // t(0), t(100) and t(200) of the particle: the values every placement reads.
    PlacementValues placementValues(const Particle& particle) const;

    const ParticleArchetype* _archetype = nullptr;
    const RandomTable* _speedTable = nullptr;
    int _nextIndex = 0;
};

class ParticleEmitterPanel : public ParticleEmitter {
public:
    void setUp() override;
    void placeAtVertex(Particle& particle) override;
    void placeOnEdge(Particle& particle) override;
    void placeOnSurface(Particle& particle) override;
    void placeInVolume(Particle& particle) override;

private:
    float _width = 0.0f, _depth = 0.0f;
};

class ParticleEmitterRound : public ParticleEmitter {
public:
    void setUp() override;
    void placeAtVertex(Particle& particle) override;
    void placeOnEdge(Particle& particle) override;
    void placeOnSurface(Particle& particle) override;
    void placeInVolume(Particle& particle) override;

private:
    float _radius = 0.0f;
};

class ParticleEmitterSphere : public ParticleEmitter {
public:
    void setUp() override;
    void placeAtVertex(Particle& particle) override;
    void placeOnEdge(Particle& particle) override;
    void placeOnSurface(Particle& particle) override;
    void placeInVolume(Particle& particle) override;

private:
    float _radius = 0.0f;
};

class ParticleEmitterCube : public ParticleEmitter {
public:
    void setUp() override;
    void placeAtVertex(Particle& particle) override;
    void placeOnEdge(Particle& particle) override;
    void placeOnSurface(Particle& particle) override;
    void placeInVolume(Particle& particle) override;

private:
    float _width = 0.0f, _height = 0.0f, _length = 0.0f;
};

class ParticleEmitterCylinder : public ParticleEmitter {
public:
    void setUp() override;
    void placeAtVertex(Particle& particle) override;
    void placeOnEdge(Particle& particle) override;
    void placeOnSurface(Particle& particle) override;
    void placeInVolume(Particle& particle) override;

private:
    float _height = 0.0f, _topRadius = 0.0f, _bottomRadius = 0.0f;
};

} // namespace fx
} // namespace gx
