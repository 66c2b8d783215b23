/*
 * Manages the memory behind a particle store laid out as 25 float arrays and one index array, all
 * of the same length and held as raw malloc blocks. An object either has the whole set or none of
 * it: init undoes a partial allocation through release, which is also the way back to the empty
 * state. maxCount is the length the arrays share and the bound copyParticle checks. The list of
 * arrays is written out in each of init, release, swap and copyParticle, so a new property has to
 * be added to all four.
 */
#include "particles/ParticleData.h"

#include "base/Log.h"
#include "base/SizeCaps.h"

#include <cstdlib>
#include <utility>

namespace gx {

namespace {

// The memory is raw and no constructor runs, so T has to be a plain type such as float.
template <class T> bool allocate(T*& array, std::uint32_t count) {
    // One element at least, so that a count of 0 still reads as allocated.
    array = static_cast<T*>(std::malloc(sizeof(T) * (count > 0 ? count : 1)));
    return array != nullptr;
}

// Nulling the pointer is what makes a repeated release harmless, since free ignores null.
template <class T> void freeArray(T*& array) {
    std::free(array);
    array = nullptr;
}

} // namespace

bool ParticleData::init(std::uint32_t count) {
    // The old arrays go before the count is checked, so a refused count leaves the object empty
    // too.
    release();
    if (!withinCap("ParticleData::init", "particles", count, SizeCaps::kParticles))
        return false;
    maxCount = count;
    bool ok = true;
    // allocate stands to the left of &&, so every array is tried even after one has failed, while
    // ok stays false from the first failure on.
    for (float** array :
         {&posx,     &posy,          &startPosX,   &startPosY,   &colorR,      &colorG,      &colorB,
          &colorA,   &deltaColorR,   &deltaColorG, &deltaColorB, &deltaColorA, &size,        &deltaSize,
          &rotation, &deltaRotation, &timeToLive,  &dirX,        &dirY,        &radialAccel, &tangentialAccel,
          &angle,    &angularSpeed,  &radius,      &deltaRadius})
        ok = allocate(*array, count) && ok;
    ok = allocate(atlasIndex, count) && ok;
    if (!ok) {
        // Frees whichever arrays did get memory and puts maxCount, already set above, back to 0.
        release();
        return false;
    }
    return true;
}

void ParticleData::release() {
    for (float** array :
         {&posx,     &posy,          &startPosX,   &startPosY,   &colorR,      &colorG,      &colorB,
          &colorA,   &deltaColorR,   &deltaColorG, &deltaColorB, &deltaColorA, &size,        &deltaSize,
          &rotation, &deltaRotation, &timeToLive,  &dirX,        &dirY,        &radialAccel, &tangentialAccel,
          &angle,    &angularSpeed,  &radius,      &deltaRadius})
        freeArray(*array);
    freeArray(atlasIndex);
    maxCount = 0;
}

// Only pointers and the count change hands, so the cost does not depend on the number of particles
// and nothing can fail halfway.
void ParticleData::swap(ParticleData& other) {
    std::swap(posx, other.posx);
    std::swap(posy, other.posy);
    std::swap(startPosX, other.startPosX);
    std::swap(startPosY, other.startPosY);
    std::swap(colorR, other.colorR);
    std::swap(colorG, other.colorG);
    std::swap(colorB, other.colorB);
    std::swap(colorA, other.colorA);
    std::swap(deltaColorR, other.deltaColorR);
    std::swap(deltaColorG, other.deltaColorG);
    std::swap(deltaColorB, other.deltaColorB);
    std::swap(deltaColorA, other.deltaColorA);
    std::swap(size, other.size);
    std::swap(deltaSize, other.deltaSize);
    std::swap(rotation, other.rotation);
    std::swap(deltaRotation, other.deltaRotation);
    std::swap(timeToLive, other.timeToLive);
    std::swap(atlasIndex, other.atlasIndex);
    std::swap(dirX, other.dirX);
    std::swap(dirY, other.dirY);
    std::swap(radialAccel, other.radialAccel);
    std::swap(tangentialAccel, other.tangentialAccel);
    std::swap(angle, other.angle);
    std::swap(angularSpeed, other.angularSpeed);
    std::swap(radius, other.radius);
    std::swap(deltaRadius, other.deltaRadius);
    std::swap(maxCount, other.maxCount);
}

void ParticleData::copyParticle(std::uint32_t p1, std::uint32_t p2) {
    // The bound is the capacity, not the number of living particles. After release it is 0, so
    // every index is refused before a null array is touched.
    if (p1 >= maxCount || p2 >= maxCount) {
        log("ParticleData::copyParticle: particles %u and %u, of %u", p1, p2, maxCount);
        return;
    }
    posx[p1] = posx[p2];
    posy[p1] = posy[p2];
    startPosX[p1] = startPosX[p2];
    startPosY[p1] = startPosY[p2];
    colorR[p1] = colorR[p2];
    colorG[p1] = colorG[p2];
    colorB[p1] = colorB[p2];
    colorA[p1] = colorA[p2];
    deltaColorR[p1] = deltaColorR[p2];
    deltaColorG[p1] = deltaColorG[p2];
    deltaColorB[p1] = deltaColorB[p2];
    deltaColorA[p1] = deltaColorA[p2];
    size[p1] = size[p2];
    deltaSize[p1] = deltaSize[p2];
    rotation[p1] = rotation[p2];
    deltaRotation[p1] = deltaRotation[p2];
    timeToLive[p1] = timeToLive[p2];
    // The atlas index travels with the rest, so p1 loses its own; a caller that needs it must save
    // it first.
    atlasIndex[p1] = atlasIndex[p2];
    dirX[p1] = dirX[p2];
    dirY[p1] = dirY[p2];
    radialAccel[p1] = radialAccel[p2];
    tangentialAccel[p1] = tangentialAccel[p2];
    angle[p1] = angle[p2];
    angularSpeed[p1] = angularSpeed[p2];
    radius[p1] = radius[p2];
    deltaRadius[p1] = deltaRadius[p2];
}

} // namespace gx
