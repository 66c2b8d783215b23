#pragma once

#include <cstdint>
#include <string>

namespace gx {
namespace fx {

// The words effect, material and particle files use for layer types, blend types and
// particle options: "EffectSystem/Common/EffectVunConst.json", an object of name -> word.
class EffectConstants {
public:
    static constexpr const char* kFile = "EffectSystem/Common/EffectVunConst.json";

    // Reads the file once per process; a file that fails to parse is read again next time.
    static void load();
    // The word stored under `name`; empty when not loaded, absent or not a string.
    static std::string lookup(const char* name);
    static bool isLoaded();
};

// The folders of the effect tree under the search paths.
constexpr const char* kEffectFolder = "EffectSystem/";
constexpr const char* kEffectTextureFolder = "EffectSystem/Texture/";
constexpr const char* kEffectModelFolder = "EffectSystem/Model/";
constexpr const char* kEffectParticleFolder = "EffectSystem/Particle/";

// Effect time runs in frames of 1/30 s; degrees become radians in single precision.
constexpr float kFrameSeconds = 0.033333335f;
constexpr float kDegreesToRadians = 0.01745329238474369f;

// The factor names of a blend type word, by the constants' blend names in table order;
// ("ONE", "ONE") when none matches and the outputs are empty.
void blendTypeToFactorNames(const std::string& blendType, std::string& source, std::string& destination);
// The OpenGL ES 2.0 blend factor of an upper-cased name; ONE for anything else.
uint32_t blendFactorFromName(const std::string& name);

} // namespace fx
} // namespace gx
