#pragma once

#include "base/BindingAnnotations.h"

#include <cstdint>

#include "base/BindingAnnotations.h"
#include "base/SizeCaps.h"

namespace gx {

// Every particle property as its own array, so that each pass of the simulation streams
// through one contiguous block. Living particles occupy the front of every array.
class ParticleData {
public:
    ParticleData() = default;
    ~ParticleData() { release(); }

    // Room for count particles in every array (not cleared). False, with every array freed,
    // when any allocation fails.
    GX_SCRIPT_SAFE("the arrays of a script's own particle data; no system shares them")
    bool init(GX_AT_MOST(gx::SizeCaps::kParticles) std::uint32_t count);
    // Frees every array; safe to call any number of times.
    void release();
    std::uint32_t getMaxCount() const { return maxCount; }
    // Element p2 of every array onto element p1; refused with a log line past the count.
    void copyParticle(std::uint32_t p1, std::uint32_t p2);
    // Exchanges every array and the count with other, so a growth can be allocated aside
    // and taken only when it succeeded.
    void swap(ParticleData& other);

    float* posx = nullptr;
    float* posy = nullptr;
    float* startPosX = nullptr;
    float* startPosY = nullptr;

    float* colorR = nullptr;
    float* colorG = nullptr;
    float* colorB = nullptr;
    float* colorA = nullptr;

    float* deltaColorR = nullptr;
    float* deltaColorG = nullptr;
    float* deltaColorB = nullptr;
    float* deltaColorA = nullptr;

    float* size = nullptr;
    float* deltaSize = nullptr;
    float* rotation = nullptr;
    float* deltaRotation = nullptr;
    float* timeToLive = nullptr;
    std::uint32_t* atlasIndex = nullptr;

    // Gravity mode.
    float* dirX = nullptr;
    float* dirY = nullptr;
    float* radialAccel = nullptr;
    float* tangentialAccel = nullptr;

    // Radius mode.
    float* angle = nullptr;
    float* angularSpeed = nullptr;
    float* radius = nullptr;
    float* deltaRadius = nullptr;

    std::uint32_t maxCount = 0;

private:
    ParticleData(const ParticleData&) = delete;
    ParticleData& operator=(const ParticleData&) = delete;
};

} // namespace gx
