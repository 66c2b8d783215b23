/*
 * Builds the emitter that matches an archetype's shape and fills in the starting state of one
 * particle for each emit call. The archetype holds the settings and the random tables, and the
 * particle's index picks its entry in them, so equal indices draw equal values. Within emit the
 * order matters: index, lifetime and speed come first, then the position, then the direction,
 * because some aiming code reads the lifetime and position and may replace the speed. A move into
 * world space, when asked for, follows, and velocity is computed last from the final direction and
 * speed.
 */
#include "game/fx/ParticleEmitter.h"

#include <cmath>

#include "game/fx/Particle.h"
#include "game/fx/ParticleArchetype.h"
#include "game/fx/RandomTable.h"
#include "math/Mat4.h"

namespace gx {
namespace fx {

namespace {

constexpr double kTwoPiEmit = 6.283185307179586;

Vec3 normalisedEmit(float x, float y, float z) {
    Vec3 v(x, y, z);
    v.normalize();
    return v;
}

} // namespace

// Construction and binding are separate steps because bind calls the virtual setUp, which reaches
// the shape's own version only once the derived object exists. The emitter keeps the raw archetype
// pointer, so the archetype must outlive it.
std::unique_ptr<ParticleEmitter> ParticleEmitter::create(const ParticleArchetype* archetype) {
    if (archetype == nullptr)
        return nullptr;
    std::unique_ptr<ParticleEmitter> emitter;
    switch (static_cast<EmitterShape>(archetype->emitterShape)) {
    case EmitterShape::Panel:
        emitter.reset(new ParticleEmitterPanel());
        break;
    case EmitterShape::Round:
        emitter.reset(new ParticleEmitterRound());
        break;
    case EmitterShape::Sphere:
        emitter.reset(new ParticleEmitterSphere());
        break;
    case EmitterShape::Cube:
        emitter.reset(new ParticleEmitterCube());
        break;
    case EmitterShape::Cylinder:
        emitter.reset(new ParticleEmitterCylinder());
        break;
    default:
        emitter.reset(new ParticleEmitter());
        break;
    }
    emitter->bind(archetype);
    return emitter;
}

// The speed draw comes from a table that the direction does not use: horizontal motion takes its
// angle from table 1 and so can use table 2, while inward and outward motion take their direction
// from the position. Random and fixed directions may use all three direction tables and need the
// separate speed table. A null table means that emit applies the plain speed.
void ParticleEmitter::bind(const ParticleArchetype* archetype) {
    _archetype = archetype;
    _speedTable = nullptr;
    _nextIndex = 0;
    if (archetype->speedVariation > 0.0f) {
        switch (static_cast<MotionType>(archetype->motionType)) {
        case MotionType::RandomDirection:
        case MotionType::FixedDirection:
            _speedTable = archetype->randomSpeed;
            break;
        case MotionType::RandomHorizontal:
            _speedTable = archetype->randomDirection[2]; // offset 201
            break;
        case MotionType::Inward:
        case MotionType::Outward:
            _speedTable = archetype->randomDirection[0]; // offset 1
            break;
        case MotionType::ToDestination:
            break;
        }
    }
    // Runs last because the shapes copy their dimensions from _archetype, which must already be
    // set.
    setUp();
}

// With 100 values, index 105 reads entry 5. Emptiness is tested before the modulo, which would
// otherwise divide by zero.
float ParticleEmitter::tableValue(const RandomTable* table, int index) {
    if (table == nullptr || table->values.empty() || index < 0)
        return 0.0f;
    const std::size_t size = table->values.size();
    return table->values[static_cast<std::size_t>(index) % size];
}

// Depends on the index alone, so a placement that calls another placement and then asks again gets
// the same three values.
ParticleEmitter::PlacementValues ParticleEmitter::placementValues(const Particle& particle) const {
    return {tableValue(_archetype->randomPosition[0], particle.index),
            tableValue(_archetype->randomPosition[1], particle.index),
            tableValue(_archetype->randomPosition[2], particle.index)};
}

void ParticleEmitter::emit(Particle& particle, const Mat4& worldMatrix, bool keepShape) {
    const ParticleArchetype& a = *_archetype;
    const int index = _nextIndex;
    // The index wraps once the next one reaches the emit count. With a count of 10, index 9 gives
    // 10 - 10 = 0. With 2.5, index 2 gives 3 - 2.5 = 0.5, cut to 0, so the cycle is 0, 1, 2.
    _nextIndex = index + 1;
    if (a.emitCount <= static_cast<float>(index + 1))
        _nextIndex = static_cast<int>(static_cast<float>(index + 1) - a.emitCount);
    particle.index = index;

    particle.age = 0.0f;
    // Life varies by an added amount, not by a fraction as speed and size do. With life 30,
    // variation 10 and a table value of 0.75 the result is 30 + 0.25 * 2 * 10 = 35, before the
    // scaling below is applied to the sum.
    float lifetime = a.life;
    if (a.lifeVariation != 0.0f)
        lifetime = static_cast<float>(double(a.life) + (double(tableValue(a.randomLife, index)) - 0.5) * 2.0 *
                                                           double(a.lifeVariation));
    particle.lifetime = lifetime * 0.033333f;

    particle.colour = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    particle.alpha = 1.0f;

    // The table value is stretched from [0, 1] to [-1, 1] and used as a fraction of the base.
    // Speed 10, variation 0.2 and value 0.75 give 10 * (0.5 * 0.2 + 1) = 11.
    particle.speed = a.speed;
    if (_speedTable != nullptr)
        particle.speed = a.speed * ((2.0f * tableValue(_speedTable, index) - 1.0f) * a.speedVariation + 1.0f);
    particle.shape = a.shapeScale;
    particle.size = a.size;
    if (a.sizeVariation != 0.0f)
        particle.size = a.size * ((2.0f * tableValue(a.randomSize, index) - 1.0f) * a.sizeVariation + 1.0f);
    // Taken after the variation, so it holds this particle's own size and not the archetype's.
    particle.baseSize = particle.size;

    switch (static_cast<EmitPlace>(a.emitPlace)) {
    case EmitPlace::Centre:
        particle.position = Vec3();
        break;
    case EmitPlace::Vertices:
        placeAtVertex(particle);
        break;
    case EmitPlace::Edges:
        placeOnEdge(particle);
        break;
    case EmitPlace::Surface:
        placeOnSurface(particle);
        break;
    case EmitPlace::Volume:
        placeInVolume(particle);
        break;
    }

    switch (static_cast<MotionType>(a.motionType)) {
    case MotionType::RandomDirection:
        aimRandom(particle);
        break;
    case MotionType::RandomHorizontal:
        aimHorizontal(particle);
        break;
    case MotionType::FixedDirection:
        aimFixed(particle);
        break;
    case MotionType::ToDestination:
        aimAtDestination(particle);
        break;
    case MotionType::Inward:
        aimInward(particle);
        break;
    case MotionType::Outward:
        aimOutward(particle);
        break;
    }

    // Position is rotated before the translation is added, so the particle turns about the
    // emitter's origin. World scale touches only the shape: the birth offset and the speed keep
    // their size. Direction is rotated here so that the velocity below comes out in world space.
    if (a.useIndividualPos) {
        Vec3 scale, translation;
        Quaternion rotation;
        worldMatrix.decompose(&scale, &rotation, &translation);
        Mat4 rotate;
        Mat4::createRotation(rotation, &rotate);
        rotate.transformVector(&particle.position);
        particle.position = Vec3(particle.position.x + translation.x, particle.position.y + translation.y,
                                 particle.position.z + translation.z);
        rotate.transformVector(&particle.direction);
        if (!keepShape)
            particle.shape =
                Vec3(particle.shape.x * scale.x, particle.shape.y * scale.y, particle.shape.z * scale.z);
    }
    particle.velocity = Vec3(particle.direction.x * particle.speed, particle.direction.y * particle.speed,
                             particle.direction.z * particle.speed);
}

void ParticleEmitter::placeAtVertex(Particle& particle) {
    particle.position = Vec3();
}

void ParticleEmitter::placeOnEdge(Particle& particle) {
    particle.position = Vec3();
}

void ParticleEmitter::placeOnSurface(Particle& particle) {
    particle.position = Vec3();
}

void ParticleEmitter::placeInVolume(Particle& particle) {
    particle.position = Vec3();
}

// Table values in [0, 1] are centred on zero, so each component can take either sign before
// normalising. Values 0.5, 0 and 0.5 give (0, 0.5, 0), which becomes (0, 1, 0).
void ParticleEmitter::aimRandom(Particle& particle) {
    const int i = particle.index;
    particle.direction = normalisedEmit(0.5f - tableValue(_archetype->randomDirection[0], i),
                                        0.5f - tableValue(_archetype->randomDirection[1], i),
                                        tableValue(_archetype->randomDirection[2], i) - 0.5f);
}

// The angle is measured from +z towards +x, so a table value of 0.25 points along +x.
void ParticleEmitter::aimHorizontal(Particle& particle) {
    const double theta = kTwoPiEmit * tableValue(_archetype->randomDirection[1], particle.index);
    particle.direction =
        normalisedEmit(static_cast<float>(std::sin(theta)), 0.0f, static_cast<float>(std::cos(theta)));
}

void ParticleEmitter::aimFixed(Particle& particle) {
    const Vec3& d = _archetype->directionOrDestination;
    // The file's z points the other way.
    const Vec3 v = normalisedEmit(d.x, d.y, -d.z);
    // The variation is a blend weight: 0 keeps the fixed direction and 1 is wholly random. With
    // 0.25, a fixed (0, 1, 0) and a random (1, 0, 0) mix to (0.25, 0.75, 0), about (0.32, 0.95, 0)
    // once normalised.
    const float k = _archetype->directionVariation;
    if (k == 0.0f) {
        particle.direction = v;
        return;
    }
    const int i = particle.index;
    const Vec3 q = normalisedEmit(0.5f - tableValue(_archetype->randomDirection[0], i),
                                  0.5f - tableValue(_archetype->randomDirection[1], i),
                                  tableValue(_archetype->randomDirection[2], i) - 0.5f);
    particle.direction =
        normalisedEmit(k * q.x + (1.0f - k) * v.x, k * q.y + (1.0f - k) * v.y, k * q.z + (1.0f - k) * v.z);
}

// Reaches the point at the end of the particle's life; speed 1 keeps the velocity as is.
void ParticleEmitter::aimAtDestination(Particle& particle) {
    const Vec3& d = _archetype->directionOrDestination;
    // A zero lifetime is replaced by 1 to avoid dividing by zero. The direction is deliberately
    // not a unit vector: from the origin to (0, 6, 0) in a lifetime of 2 it is (0, 3, 0), already
    // the full velocity.
    const float life = particle.lifetime != 0.0f ? particle.lifetime : 1.0f;
    particle.direction = Vec3((d.x - particle.position.x) / life, (d.y - particle.position.y) / life,
                              (d.z - particle.position.z) / life);
    particle.speed = 1.0f;
}

// Uses the position before any world transform, so the target is the emitter's own origin. A
// particle at (3, 0, 4) heads along (-0.6, 0, -0.8).
void ParticleEmitter::aimInward(Particle& particle) {
    particle.direction = normalisedEmit(-particle.position.x, -particle.position.y, -particle.position.z);
}

void ParticleEmitter::aimOutward(Particle& particle) {
    particle.direction = normalisedEmit(particle.position.x, particle.position.y, particle.position.z);
}

} // namespace fx
} // namespace gx
