#pragma once

#include <cstdint>
#include <string>

#include <rapidjson/fwd.h>

#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace gx {
namespace fx {

// How a drawable effect layer samples, blends and scrolls its textures: read once from the
// layer's description and shared, read-only, by every layer made from it.
struct EffectMaterial {
    std::string folder;
    // The fixed GPU state: texture names, factors and flags (not alpha, colours or UV numbers).
    std::string uniqueKey;
    std::string texturePath;
    std::string secondTexturePath;
    std::string maskTexturePath;
    uint32_t srcFactor = 0;
    uint32_t dstFactor = 0;
    float bright = 0.0f;
    float alpha = 0.0f;
    float maskU = 0.0f;
    float maskV = 0.0f;
    float maskRotation = 0.0f;
    Vec2 uvScale;
    Vec2 uvOffset;
    float uvRotation = 0.0f;
    float uSpeed = 0.0f;
    float vSpeed = 0.0f;
    Vec4 colorOffset;
    Vec4 color;
    Vec3 rimColor;
    float secondUSpeed = 0.0f;
    float secondVSpeed = 0.0f;
    int32_t vboType = 0;
    bool depthWrite = false;
    bool depthTest = false;
    bool doubleFace = false;
    bool uvRepeat = false;
    bool horizonKill = false;
    bool maskEnabled = false;
    bool uvScaleEnabled = false;
    bool uvOffsetEnabled = false;
    bool uvRotateEnabled = false;
    bool colorKill = false;
    bool colorOffsetEnabled = false;
    bool rimLight = false;
    bool uvRoll = false;
    bool secondRoll = false;

    // From a layer's "parentLayer" object. False when a required key is missing, a key has
    // another JSON type, or a texture name would leave the texture folder.
    bool readFromJson(const rapidjson::Value& layer);
};

} // namespace fx
} // namespace gx
