#pragma once

#include <cstdint>
#include <string>

namespace gx {
class GLProgramState;

namespace fx {

// The effect programs: one vertex text of three and one fragment text, with define lines
// chosen by a feature bit set, kept in the engine's program cache under "fx_cross_<bits>".
// Bits the texts ignore still make keys of their own. Main thread, GL context current.
enum EffectFeatureBit : std::uint64_t {
    kFxSkinned = 0x1,
    kFxAlphaFromRed = 0x2,
    kFxHorizonKill = 0x4,
    kFxNormal = 0x8,
    kFxRim = 0x10,
    kFxVertexColor = 0x20,
    kFxVertexAlpha = 0x40,
    kFxMask = 0x80,
    kFxUVRepeat = 0x400,
    kFxUVExtend = 0x800,
    kFxCylinder = 0x1000,
    kFxColorKill = 0x2000,
};

struct EffectProgramSource {
    std::string key;
    std::string vertex;
    std::string fragment;
};

// "fx_cross_%lld" of the bit set.
std::string effectProgramKey(std::uint64_t bits);
EffectProgramSource effectProgramSource(std::uint64_t bits);

// The shared state of the variant (built on first use), not retained for the caller, who
// clones it to set uniforms of its own. Null, with the engine's log line, when the texts do
// not compile or link.
GLProgramState* getEffectProgramState(std::uint64_t bits);

void setEffectFeatureBit(std::uint64_t& bits, std::uint64_t bit, bool on);

} // namespace fx
} // namespace gx
