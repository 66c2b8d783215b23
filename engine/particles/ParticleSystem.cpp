/*
 * Runs a particle emitter whose particles live in parallel arrays, packed at elements 0 to
 * _particleCount - 1. An init call allocates the arrays and resets the modes, so it comes before
 * configuration. While the node is on stage, update turns elapsed time into births through
 * addParticles, ages and compacts the arrays, moves and recolours the survivors, then calls the
 * drawing hooks. Births draw random start values and turn end values into per-second rates, so
 * later steps are mostly additions. The setters keep texture, blend function and batch slots
 * consistent.
 */
#include "particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/FrameHold.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "particles/ParticleBatchNode.h"
#include "renderer/Texture2D.h"
#include "math/MathConstants.h"

namespace gx {

namespace {

constexpr float kRadiansToDegrees = 57.29578f;

// One draw of the emission's own generator, in [-1, 1): a linear congruential step whose
// low 15 bits become the mantissa of a float in [2, 4).
inline float drawMinus1To1(std::uint32_t& seed) {
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The caller's seed
    // advances in place, so the order of calls decides which value a property gets.
    seed = seed * 134775813u + 1u;
    // 0x40000000 is the bit pattern of 2.0f, and the shift puts the 15 bits at the top of the
    // 23-bit mantissa. Low bits 0 return -1, 0x4000 returns 0, and 0x7fff returns 1 - 1/16384.
    const std::uint32_t bits = ((seed & 0x7fffu) << 8) | 0x40000000u;
    float value = 0.0f;
    // Copying the bytes reinterprets the bits without breaking the aliasing rules, as a pointer
    // cast would.
    std::memcpy(&value, &bits, sizeof value);
    return value - 3.0f;
}

inline float clamp01(float value) {
    return std::min(std::max(value, 0.0f), 1.0f);
}

// Truncates toward zero; a value past the int range (or not a number) is held at its end.
inline int truncateToInt(float value) {
    // Casting a NaN or an out-of-range float to int is undefined behaviour, so those cases are
    // settled before the cast.
    if (std::isnan(value))
        return 0;
    // This is the largest float below 2^31; the next one up no longer fits an int.
    if (value >= 2147483520.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

} // namespace

float ParticleSystem::s_particleCountFactor = 1.0f;

Vector<ParticleSystem*>& ParticleSystem::getAllParticleSystems() {
    // A function-local static is built on the first call, so the list exists whichever caller
    // comes first.
    static Vector<ParticleSystem*> systems;
    return systems;
}

// Makes the base class, whose updateParticleQuads is empty, so the result simulates but draws
// nothing by itself. An object that fails to load has not reached autorelease yet and is deleted
// here.
ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = new (std::nothrow) ParticleSystem();
    if (system && system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int numberOfParticles) {
    auto* system = new (std::nothrow) ParticleSystem();
    if (system && system->initWithTotalParticles(numberOfParticles)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() {
    _particleData.release();
}

std::string ParticleSystem::getDescription() const {
    return StringUtils::format("<ParticleSystem | Tag = %d, Total Particles = %d>", _tag, _totalParticles);
}

bool ParticleSystem::init() {
    // The call is virtual, so a subclass's own initWithTotalParticles runs with 150.
    return initWithTotalParticles(150);
}

bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
    // Checked before the cast to unsigned below, where a negative number would become a huge size.
    if (numberOfParticles < 0 || numberOfParticles > MAX_TOTAL_PARTICLES) {
        log("ParticleSystem: a total of %d particles is refused (0 to %d)", numberOfParticles,
            MAX_TOTAL_PARTICLES);
        return false;
    }
    _totalParticles = numberOfParticles;
    _particleData.release();
    if (!_particleData.init(static_cast<std::uint32_t>(numberOfParticles))) {
        log("ParticleSystem: no memory for %d particles", numberOfParticles);
        return false;
    }
    _allocatedParticles = numberOfParticles;
    if (_batchNode) {
        for (int i = 0; i < _totalParticles; ++i)
            _particleData.atlasIndex[i] = static_cast<std::uint32_t>(i);
    }
    // From here on the call overwrites modes a caller may have set, the blend function and
    // auto-removal included. Life, speed, colours and the like keep their values.
    _isActive = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _positionType = PositionType::Free;
    _emitterMode = Mode::Gravity;
    _isAutoRemoveOnFinish = false;
    return true;
}

void ParticleSystem::addParticles(int count) {
    if (_paused)
        return;
    // The draws below all come from this one seed, so adding or reordering a loop changes the
    // values that later properties receive for a given srand().
    std::uint32_t seed = static_cast<std::uint32_t>(std::rand());
    const int start = _particleCount;
    // Never past the arrays, whatever a caller asks for; never below none.
    count = std::min(count, _allocatedParticles - start);
    // With 100 allocated and 90 alive, a request for 25 becomes 10; with 10 alive, a request for
    // -25 becomes -10. A negative count drops particles off the end and leaves the loops below
    // nothing to fill.
    count = std::max(count, -start);
    _particleCount += count;
    const int end = _particleCount;
    ParticleData& p = _particleData;

    for (int i = start; i < end; ++i)
        p.timeToLive[i] = std::max(0.0f, _life + _lifeVar * drawMinus1To1(seed));
    for (int i = start; i < end; ++i)
        p.posx[i] = _sourcePosition.x + _posVar.x * drawMinus1To1(seed);
    for (int i = start; i < end; ++i)
        p.posy[i] = _sourcePosition.y + _posVar.y * drawMinus1To1(seed);

    for (int i = start; i < end; ++i)
        p.colorR[i] = clamp01(_startColor.r + _startColorVar.r * drawMinus1To1(seed));
    for (int i = start; i < end; ++i)
        p.colorG[i] = clamp01(_startColor.g + _startColorVar.g * drawMinus1To1(seed));
    for (int i = start; i < end; ++i)
        p.colorB[i] = clamp01(_startColor.b + _startColorVar.b * drawMinus1To1(seed));
    for (int i = start; i < end; ++i)
        p.colorA[i] = clamp01(_startColor.a + _startColorVar.a * drawMinus1To1(seed));

    // The end colours first land in the delta arrays.
    for (int i = start; i < end; ++i)
        p.deltaColorR[i] = clamp01(_endColor.r + _endColorVar.r * drawMinus1To1(seed));
    for (int i = start; i < end; ++i)
        p.deltaColorG[i] = clamp01(_endColor.g + _endColorVar.g * drawMinus1To1(seed));
    for (int i = start; i < end; ++i)
        p.deltaColorB[i] = clamp01(_endColor.b + _endColorVar.b * drawMinus1To1(seed));
    for (int i = start; i < end; ++i)
        p.deltaColorA[i] = clamp01(_endColor.a + _endColorVar.a * drawMinus1To1(seed));
    for (int i = start; i < end; ++i) {
        // Red going from 1.0 to 0.25 over a life of 3 s gives -0.25 per second. A life of 0 yields
        // infinities or NaN, but with dt not negative update removes such a particle before the
        // rates are added.
        p.deltaColorR[i] = (p.deltaColorR[i] - p.colorR[i]) / p.timeToLive[i];
        p.deltaColorG[i] = (p.deltaColorG[i] - p.colorG[i]) / p.timeToLive[i];
        p.deltaColorB[i] = (p.deltaColorB[i] - p.colorB[i]) / p.timeToLive[i];
        p.deltaColorA[i] = (p.deltaColorA[i] - p.colorA[i]) / p.timeToLive[i];
    }

    for (int i = start; i < end; ++i)
        p.size[i] = std::max(0.0f, _startSize + _startSizeVar * drawMinus1To1(seed));
    // -1 is exactly representable, so == is reliable here. This branch also makes no draws, which
    // shifts what later properties get from the seed.
    if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
        for (int i = start; i < end; ++i)
            p.deltaSize[i] = 0.0f;
    } else {
        for (int i = start; i < end; ++i) {
            const float endSize = std::max(0.0f, _endSize + _endSizeVar * drawMinus1To1(seed));
            p.deltaSize[i] = (endSize - p.size[i]) / p.timeToLive[i];
        }
    }
    for (int i = start; i < end; ++i)
        p.rotation[i] = _startSpin + _startSpinVar * drawMinus1To1(seed);
    for (int i = start; i < end; ++i) {
        const float endSpin = _endSpin + _endSpinVar * drawMinus1To1(seed);
        p.deltaRotation[i] = (endSpin - p.rotation[i]) / p.timeToLive[i];
    }

    // Taken once per call, so particles born together share it. update does not read it; it is
    // kept for the code that draws.
    Vec2 reference;
    if (_positionType == PositionType::Free)
        reference = convertToWorldSpace(Vec2());
    else if (_positionType == PositionType::Relative)
        reference = _position;
    for (int i = start; i < end; ++i)
        p.startPosX[i] = reference.x;
    for (int i = start; i < end; ++i)
        p.startPosY[i] = reference.y;

    if (_emitterMode == Mode::Radius) {
        for (int i = start; i < end; ++i)
            p.radius[i] = _modeB.startRadius + _modeB.startRadiusVar * drawMinus1To1(seed);
        for (int i = start; i < end; ++i)
            p.angle[i] = (_angle + _angleVar * drawMinus1To1(seed)) * kDegreesToRadians;
        for (int i = start; i < end; ++i)
            p.angularSpeed[i] = (_modeB.rotatePerSecond + _modeB.rotatePerSecondVar * drawMinus1To1(seed)) *
                                kDegreesToRadians;
        if (_modeB.endRadius == START_RADIUS_EQUAL_TO_END_RADIUS) {
            for (int i = start; i < end; ++i)
                p.deltaRadius[i] = 0.0f;
        } else {
            for (int i = start; i < end; ++i) {
                const float endRadius = _modeB.endRadius + _modeB.endRadiusVar * drawMinus1To1(seed);
                p.deltaRadius[i] = (endRadius - p.radius[i]) / p.timeToLive[i];
            }
        }
    } else {
        for (int i = start; i < end; ++i)
            p.radialAccel[i] = _modeA.radialAccel + _modeA.radialAccelVar * drawMinus1To1(seed);
        for (int i = start; i < end; ++i)
            p.tangentialAccel[i] = _modeA.tangentialAccel + _modeA.tangentialAccelVar * drawMinus1To1(seed);
        // An angle of 90 degrees at speed 60 gives a velocity of about (0, 60). With rotationIsDir
        // the start rotation becomes the negated heading, here -90, while deltaRotation keeps the
        // rate worked out above from the start spin.
        for (int i = start; i < end; ++i) {
            const float a = (_angle + _angleVar * drawMinus1To1(seed)) * kDegreesToRadians;
            const float s = _modeA.speed + _modeA.speedVar * drawMinus1To1(seed);
            p.dirX[i] = std::cos(a) * s;
            p.dirY[i] = std::sin(a) * s;
            if (_modeA.rotationIsDir)
                p.rotation[i] = std::atan2(p.dirY[i], p.dirX[i]) * -kRadiansToDegrees;
        }
    }
}

void ParticleSystem::stopSystem() {
    // This ends births alone: living particles go on ageing in update until they die. Clearing the
    // counter keeps leftover time from causing a birth after a restart.
    _isActive = false;
    _elapsed = _duration;
    _emitCounter = 0.0f;
}

void ParticleSystem::resetSystem() {
    _isActive = true;
    _elapsed = 0.0f;
    // The particles are just marked dead; _particleCount falls in the next update, whose emission
    // still counts them against the limit.
    for (int i = 0; i < _particleCount; ++i)
        _particleData.timeToLive[i] = 0.0f;
}

bool ParticleSystem::isFull() const {
    return _particleCount == _totalParticles;
}

void ParticleSystem::updateWithNoTime() {
    update(0.0f);
}

void ParticleSystem::update(float dt) {
    // The most slots this update may leave behind, so a batch can collapse them after.
    int highWater = _particleCount;
    if (_isActive && _emissionRate != 0.0f) {
        // Seconds per particle. At an emission rate of 50 this is 0.02, so a dt of 0.05 on an
        // empty counter emits 2 particles (2.5 truncated) and leaves 0.01 s for the next update.
        const float rate = 1.0f / _emissionRate;
        const int limit = truncateToInt(static_cast<float>(_totalParticles) * s_particleCountFactor);
        // No time is collected while the system is full, so a freed place is not followed by a
        // burst of saved-up births.
        if (_particleCount < limit) {
            _emitCounter += dt;
            if (_emitCounter < 0.0f)
                _emitCounter = 0.0f;
        }
        // If the total was lowered below the living count, the first term is negative: with 50
        // alive and a limit of 30, emitCount is -20 and addParticles cuts off the last 20.
        const int emitCount =
            truncateToInt(std::min(static_cast<float>(limit - _particleCount), _emitCounter / rate));
        addParticles(emitCount);
        _emitCounter -= rate * static_cast<float>(emitCount);
        _elapsed += dt;
        if (_elapsed < 0.0f)
            _elapsed = 0.0f;
        if (_duration != DURATION_INFINITY && _duration < _elapsed)
            stopSystem();
    }
    highWater = std::max(highWater, _particleCount);

    ParticleData& p = _particleData;
    for (int i = 0; i < _particleCount; ++i)
        p.timeToLive[i] -= dt;

    // A dead particle takes the place of the last living one, so the living stay packed.
    for (int i = 0; i < _particleCount; ++i) {
        // With lives 2, 0, 3, 0, element 1 is dead: the loop below drops element 3, element 2 is
        // copied into place 1, and the count ends at 2. The order of the living is not kept.
        if (p.timeToLive[i] > 0.0f)
            continue;
        // Dead ones at the end go first, but never those before i, which are alive.
        while (_particleCount - 1 > i && p.timeToLive[_particleCount - 1] <= 0.0f)
            --_particleCount;
        const int last = _particleCount - 1;
        // Saved before the copy and then given to the vacated last element, so the batch slot of
        // the dead particle is not lost.
        const std::uint32_t freedSlot = p.atlasIndex[i];
        p.copyParticle(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(last));
        if (_batchNode)
            p.atlasIndex[last] = freedSlot;
        --_particleCount;
        if (_particleCount == 0 && _isAutoRemoveOnFinish) {
            if (_batchNode)
                _batchNode->disableParticles(_atlasIndex, highWater);
            unscheduleUpdate();
            if (_parent) {
                // The parent may hold the last reference.
                FrameHold::keep(this);
                _parent->removeChild(this, true);
            }
            return;
        }
    }
    // Slots of particles that died or were cut off stop showing their last quad.
    if (_batchNode && highWater > _particleCount)
        _batchNode->disableParticles(_atlasIndex + _particleCount, highWater - _particleCount);

    const int count = _particleCount;
    const float flip = static_cast<float>(_yCoordFlipped);
    if (_emitterMode == Mode::Gravity) {
        for (int i = 0; i < count; ++i) {
            Vec2 radial;
            // Builds the unit vector away from the origin. A particle exactly there has no
            // direction, and the squares of tiny coordinates can underflow to 0, so both cases
            // keep the zero vector and skip the division.
            if (p.posx[i] != 0.0f || p.posy[i] != 0.0f) {
                const float length = std::sqrt(p.posx[i] * p.posx[i] + p.posy[i] * p.posy[i]);
                if (length >= 2e-37f)
                    radial = Vec2(p.posx[i] / length, p.posy[i] / length);
            }
            const float ra = p.radialAccel[i];
            const float ta = p.tangentialAccel[i];
            // The tangential push is the radial one turned by 90 degrees. At (3, 4) radial is
            // (0.6, 0.8): a radial acceleration of 10 adds (6, 8), a tangential one adds (-8, 6).
            const float ax = radial.x * ra - radial.y * ta + _modeA.gravity.x;
            const float ay = radial.y * ra + radial.x * ta + _modeA.gravity.y;
            // Velocity advances first and the position uses the new value; swapping the steps
            // would change the paths. The flip scales the movement, not the stored velocity.
            p.dirX[i] += ax * dt;
            p.dirY[i] += ay * dt;
            p.posx[i] += p.dirX[i] * dt * flip;
            p.posy[i] += p.dirY[i] * dt * flip;
        }
    } else {
        // Angle and radius advance before the position is rebuilt from them, which overwrites the
        // source position written at birth.
        for (int i = 0; i < count; ++i)
            p.angle[i] += p.angularSpeed[i] * dt;
        for (int i = 0; i < count; ++i)
            p.radius[i] += p.deltaRadius[i] * dt;
        for (int i = 0; i < count; ++i)
            p.posx[i] = -std::cos(p.angle[i]) * p.radius[i];
        for (int i = 0; i < count; ++i)
            p.posy[i] = -std::sin(p.angle[i]) * p.radius[i] * flip;
    }

    // A survivor has aged less than its life, so apart from rounding these sums stay between the
    // start and end colours, both clamped at birth.
    for (int i = 0; i < count; ++i)
        p.colorR[i] += p.deltaColorR[i] * dt;
    for (int i = 0; i < count; ++i)
        p.colorG[i] += p.deltaColorG[i] * dt;
    for (int i = 0; i < count; ++i)
        p.colorB[i] += p.deltaColorB[i] * dt;
    for (int i = 0; i < count; ++i)
        p.colorA[i] += p.deltaColorA[i] * dt;
    for (int i = 0; i < count; ++i)
        p.size[i] = std::max(0.0f, p.size[i] + p.deltaSize[i] * dt);
    for (int i = 0; i < count; ++i)
        p.rotation[i] += p.deltaRotation[i] * dt;

    updateParticleQuads();
    if (_visible && !_batchNode)
        postStep();
}

// Listed before the enter's handlers run and unlisted before the exit's: a handler that takes
// the system away (or adds it back) then leaves the list as the node stands.
void ParticleSystem::onEnter() {
    scheduleUpdateWithPriority(1);
    if (!getAllParticleSystems().contains(this))
        getAllParticleSystems().pushBack(this);
    Node::onEnter();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    getAllParticleSystems().eraseObject(this);
    Node::onExit();
}

void ParticleSystem::setTotalParticles(int totalParticles) {
    // The arrays do not grow here, so their allocated size is the ceiling. If the new total is
    // below the living count, the next update that emits cuts off the excess.
    if (totalParticles < 0 || totalParticles > _allocatedParticles) {
        log("ParticleSystem: a total of %d particles is refused, %d are allocated", totalParticles,
            _allocatedParticles);
        return;
    }
    _totalParticles = totalParticles;
}

void ParticleSystem::setBatchNode(ParticleBatchNode* batchNode) {
    if (_batchNode == batchNode)
        return;
    _batchNode = batchNode;
    if (batchNode) {
        // Numbering again from 0 discards the slot order that compaction left under an earlier
        // batch.
        const int count = std::min(_totalParticles, _allocatedParticles);
        for (int i = 0; i < count; ++i)
            _particleData.atlasIndex[i] = static_cast<std::uint32_t>(i);
    }
}

void ParticleSystem::setTexture(Texture2D* texture) {
    if (_texture == texture)
        return;
    _texture.reset(texture);
    // The fitting blend function depends on whether the new texture's alpha is premultiplied.
    updateBlendFunc();
}

void ParticleSystem::setBlendFunc(const BlendFunc& blendFunc) {
    if (_blendFunc == blendFunc)
        return;
    _blendFunc = blendFunc;
    // This may replace the value just set, so getBlendFunc can return a different one.
    updateBlendFunc();
}

void ParticleSystem::updateBlendFunc() {
    if (!_texture)
        return;
    _opacityModifyRGB = false;
    // This is the one blend function adjusted to the texture; ADDITIVE and the others stay as set.
    if (_blendFunc == BlendFunc::ALPHA_PREMULTIPLIED) {
        if (_texture->hasPremultipliedAlpha())
            _opacityModifyRGB = true;
        else
            _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
}

bool ParticleSystem::isBlendAdditive() const {
    return _blendFunc == BlendFunc::ADDITIVE;
}

void ParticleSystem::setBlendAdditive(bool additive) {
    // With no texture yet, turning additive off assumes premultiplied alpha, and updateBlendFunc
    // corrects that when setTexture brings a texture without it.
    if (additive)
        _blendFunc = BlendFunc::ADDITIVE;
    else if (_texture && !_texture->hasPremultipliedAlpha())
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    else
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
}

} // namespace gx
