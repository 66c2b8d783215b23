/*
 * Computes how a live particle's velocity, colour, alpha, turn, size and sheet frame follow from
 * its age. bind takes the settings and must run before the other calls, since onBirth and update
 * read what it stored. onBirth picks a particle's variation from the random tables by
 * particle.index and keeps it in the particle. update then mostly recomputes values from age *
 * lifetime, the elapsed seconds, instead of adding up steps; PARotation is the exception and adds
 * to the angle by dt.
 */
#include "game/fx/ParticleAffector.h"

#include <algorithm>

#include "game/fx/Particle.h"
#include "game/fx/ParticleArchetype.h"
#include "game/fx/RandomTable.h"

namespace gx {
namespace fx {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kFourPi = 12.566371f;

// Value `index` of a table; past the table it wraps, a missing table reads 0.
float affectorTableValue(const RandomTable* table, int index) {
    if (table == nullptr || table->values.empty() || index < 0)
        return 0.0f;
    return table->values[static_cast<std::size_t>(index) % table->values.size()];
}

// The gradient's value at `age`: the last key at or before it (the first key when every key
// is after it), interpolated towards the next key.
template <class Value, class Lerp>
bool gradientAt(const std::map<float, Value>& gradient, float age, Value& out, Lerp lerp) {
    if (gradient.empty())
        return false;
    // upper_bound gives the first key strictly after age, so the one before it is at or before
    // age. Gradients built by readMixer hold a key at 0, which covers ages from 0 up.
    auto hi = gradient.upper_bound(age);
    auto lo = hi == gradient.begin() ? hi : std::prev(hi);
    if (hi == gradient.begin())
        hi = std::next(lo);
    if (hi == gradient.end()) {
        out = lo->second;
        return true;
    }
    // Map keys are distinct, so the divisor is not 0. Keys 0.2 and 0.6 at age 0.3 give a factor of
    // 0.25.
    out = lerp(lo->second, hi->second, (age - lo->first) / (hi->first - lo->first));
    return true;
}

// The minimum and range of an angle with a variation, both in radians.
void angleRange(float degrees, float variation, float& minimum, float& range) {
    // 90 degrees with variation 0.5 gives 45 to 135 degrees; with -0.5 it gives -45 to 45, so a
    // negative variation spreads around 0 rather than around the angle.
    const float angle = degrees * kDegreesToRadians;
    if (variation >= 0.0f) {
        minimum = angle * (1.0f - variation);
        range = 2.0f * angle * variation;
    } else {
        minimum = angle * variation;
        range = 2.0f * angle * -variation;
    }
}

} // namespace

void PAForce::update(Particle& particle, float /*dt*/) {
    const float elapsed = particle.age * particle.lifetime;
    if (elapsed == 0.0f)
        return;
    const ParticleArchetype& a = *_archetype;
    float v[3] = {particle.direction.x * particle.speed, particle.direction.y * particle.speed,
                  particle.direction.z * particle.speed};
    if (a.useFriction) {
        // A zero time means no friction on that axis.
        const float times[3] = {a.frictionTime.x, a.frictionTime.y, a.frictionTime.z};
        for (int c = 0; c < 3; ++c) {
            // Linear loss down to 0: a speed of 6 with time 2 is 4.5 after 0.5 seconds and 0 from
            // 2 seconds on, as min stops the loss there.
            if (times[c] != 0.0f)
                v[c] = v[c] - std::min(elapsed, times[c]) * v[c] / times[c];
        }
    }
    // Added after friction, so friction does not slow it; a cycled force adds nothing here.
    if (a.useForce && !a.forceCycled) {
        const float k = a.forceStrength * 0.5f * elapsed;
        v[0] += a.forceDirection.x * k;
        v[1] += a.forceDirection.y * k;
        v[2] += a.forceDirection.z * k;
    }
    particle.velocity = Vec3(v[0], v[1], v[2]);
}

// Keeps pointers into the archetype, which therefore has to outlive the affector; a null list
// means that animation is off.
void PAColor::bind(const ParticleArchetype* archetype) {
    _colours = archetype->useColourAnimation ? &archetype->colourMixers : nullptr;
    _alphas = archetype->useAlphaAnimation ? &archetype->alphaMixers : nullptr;
    _table = archetype->randomMixer;
}

void PAColor::onBirth(Particle& particle) {
    // One table value picks both gradients: 0.1 gives colour 1 and alpha 0, 0.3 gives 1 and 1, 0.6
    // gives 0 and 1, 0.8 gives 0 and 0.
    const float x = affectorTableValue(_table, particle.index);
    particle.colourMixer = x < 0.5f ? 1 : 0;
    particle.alphaMixer = x >= 0.25f && x < 0.75f ? 1 : 0;
}

void PAColor::update(Particle& particle, float /*dt*/) {
    // A particle picked a gradient the list does not have: it follows the last one.
    if (_alphas != nullptr && !_alphas->empty()) {
        const std::size_t pick = std::min<std::size_t>(
            static_cast<std::size_t>(std::max(particle.alphaMixer, 0)), _alphas->size() - 1);
        gradientAt((*_alphas)[pick], particle.age, particle.alpha,
                   [](float lo, float hi, float k) { return lo + (hi - lo) * k; });
    }
    if (_colours != nullptr && !_colours->empty()) {
        const std::size_t pick = std::min<std::size_t>(
            static_cast<std::size_t>(std::max(particle.colourMixer, 0)), _colours->size() - 1);
        gradientAt((*_colours)[pick], particle.age, particle.colour,
                   [](const Vec4& lo, const Vec4& hi, float k) {
                       return Vec4(lo.x + (hi.x - lo.x) * k, lo.y + (hi.y - lo.y) * k,
                                   lo.z + (hi.z - lo.z) * k, lo.w + (hi.w - lo.w) * k);
                   });
    }
}

void PARotation::bind(const ParticleArchetype* archetype) {
    _archetype = archetype;
    angleRange(archetype->rotationAngle, archetype->rotationAngleVariation, _spinMin, _spinRange);
    angleRange(archetype->offsetAngle, archetype->offsetAngleVariation, _startMin, _startRange);
}

void PARotation::onBirth(Particle& particle) {
    const ParticleArchetype& a = *_archetype;
    // The same value sets start angle and spin, so a particle that starts further along its range
    // also turns further along its range.
    const float t = affectorTableValue(a.randomSpin, particle.index);
    particle.angle = _startMin;
    if (_startRange != 0.0f)
        particle.angle += _startRange * t;
    float spin = _spinMin;
    if (_spinRange != 0.0f)
        spin += _spinRange * t;
    // The turn is spread over the life; a particle without a life does not turn.
    particle.angularSpeed = particle.lifetime > 0.0f ? spin / particle.lifetime : 0.0f;

    if (a.faceDirection == FaceDirection::Billboard) {
        particle.rotationAxis = Vec3(0.0f, 1.0f, 0.0f);
        return;
    }
    const int i = particle.index;
    switch (static_cast<RotationAxisType>(a.rotationAxisType)) {
    case RotationAxisType::Fixed: {
        Vec3 axis = a.rotationAxis;
        if (a.rotationAxisVariation != 0.0f) {
            Vec3 jitter(0.5f - affectorTableValue(a.randomAxis[0], i),
                        0.5f - affectorTableValue(a.randomAxis[1], i),
                        0.5f - affectorTableValue(a.randomAxis[2], i));
            jitter.normalize();
            axis = Vec3(axis.x + jitter.x, axis.y + jitter.y, axis.z + jitter.z);
        }
        axis.normalize();
        particle.rotationAxis = Vec3(axis.x, axis.y, -axis.z);
        break;
    }
    case RotationAxisType::Random:
        particle.rotationAxis =
            Vec3(affectorTableValue(a.randomAxis[0], i), affectorTableValue(a.randomAxis[1], i),
                 -affectorTableValue(a.randomAxis[2], i));
        break;
    case RotationAxisType::Keep:
        break;
    }
}

void PARotation::update(Particle& particle, float dt) {
    particle.angle += particle.angularSpeed * dt;
    // Two whole turns come off, which leaves the orientation unchanged. This happens at most once
    // per update, and a negative angle is not wrapped.
    if (particle.angle > kFourPi)
        particle.angle -= kFourPi;
}

void PAGrowthFade::bind(const ParticleArchetype* archetype) {
    _smooth = archetype->growthFadeSmooth;
    _growThenFade = archetype->growthThenFade;
    // The margins keep the phase borders off the exact frame times.
    _growTime = static_cast<float>(double(archetype->growTime) + 0.0001);
    _fadeTime = static_cast<float>(double(archetype->fadeTime) - 0.0001);
}

void PAGrowthFade::update(Particle& particle, float /*dt*/) {
    const float life = particle.lifetime;
    const float t = particle.age * life;
    const float g = _growTime, f = _fadeTime;
    float s;
    if (_growThenFade) {
        // With life 2 and both times about 0.5, the factor is 0.5 at 0.25 s, 1 at 1 s and 0.5
        // again at 1.75 s.
        s = g <= t && t <= life - f ? 1.0f : 0.0f;
        if (g != 0.0f && t < g)
            s += t / g;
        if (f != 0.0f && t > life - f)
            s += (life - t) / f;
    } else {
        // Without smoothing the factor runs from 2 down to 1 and back to 2; an option above 1
        // takes the base of 1 away, so it runs from 1 to 0 and back.
        s = _effectOption <= 1 ? 1.0f : 0.0f;
        if (f != 0.0f && t < f)
            s += 1.0f - t / f;
        if (g != 0.0f && t > life - g)
            s += (t - (life - g)) / g;
    }
    // Eases a factor between 0 and 1 at both ends: 0.25 becomes 0.125, 0.5 stays, 0.75 becomes
    // 0.875.
    if (_smooth)
        s = s < 0.5f ? 2.0f * s * s : 4.0f * s - 2.0f * s * s - 1.0f;
    particle.size = s * particle.baseSize;
}

void PAUVStep::bind(const ParticleArchetype* archetype) {
    _table = archetype->randomMixer;
    _frameRange = archetype->uvFrameRange;
    _frameTime = archetype->uvFrameTime;
    _columns = archetype->uvColumns;
    _rows = archetype->uvRows;
    _columnWidth = _columns > 0 ? 1.0f / static_cast<float>(_columns) : 1.0f;
    _rowHeight = _rows > 0 ? 1.0f / static_cast<float>(_rows) : 1.0f;
}

// Frames run left to right from the top row; past the last row they continue below the sheet.
void PAUVStep::setFrame(Particle& particle, int frame) const {
    particle.frame = frame;
    const int columns = std::max(_columns, 1);
    // In a sheet of 4 columns and 2 rows, frame 5 is row 1, column 1, so uMin is 0.25 and vMin 0;
    // row 0 has the highest v.
    const int row = frame / columns;
    const int column = frame - row * columns;
    particle.uMin = static_cast<float>(column) * _columnWidth;
    particle.vMin = static_cast<float>(_rows - 1 - row) * _rowHeight;
    particle.uMax = particle.uMin + _columnWidth;
    particle.vMax = particle.vMin + _rowHeight;
}

namespace {

// A frame from an effect file's numbers, found in floating point: within +-2^24 frames (more
// than any sheet has), NaN as frame 0, so no value past an int is converted.
int uvFrameOf(double value) {
    constexpr double kFarthest = 16777216.0;
    return value == value ? static_cast<int>(std::clamp(value, -kFarthest, kFarthest)) : 0;
}

} // namespace

void PAUVStep::onBirth(Particle& particle) {
    const int frame = uvFrameOf(_frameRange * affectorTableValue(_table, particle.index));
    particle.firstFrame = frame;
    setFrame(particle, frame);
}

void PAUVStep::update(Particle& particle, float /*dt*/) {
    // A zero, negative or NaN time keeps the birth frame and avoids the division below.
    if (!(_frameTime > 0.0f))
        return;
    const float t = particle.age * particle.lifetime;
    // Counted from the elapsed time, so long steps skip frames rather than lag: 0.35 s at 0.1 s a
    // frame from first frame 2 gives 5.5, so frame 5.
    const int frame = uvFrameOf(t / _frameTime + static_cast<float>(particle.firstFrame));
    if (frame != particle.frame)
        setFrame(particle, frame);
}

} // namespace fx
} // namespace gx
