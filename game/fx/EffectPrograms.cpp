/*
 * Builds shader programs from a set of feature bits and shares them through the engine's program
 * cache. The bits make the cache key; on a miss they also select the define lines and the vertex
 * text, and the assembled sources are compiled and stored under that key. Callers build up the set
 * with setEffectFeatureBit and pass it to getEffectProgramState.
 */
#include "game/fx/EffectPrograms.h"

#include <cstdio>

#include "game/fx/EffectShaderTexts.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"

namespace gx {
namespace fx {

namespace {

// Text that one bit adds to each stage; an empty string means that stage has no use for the
// define. A feature passed through a varying needs its define in both stages, or their
// declarations no longer match. The vertex alpha row also defines HAS_VERTEX_COLOR, because the
// shader reads alpha inside that block; having both colour bits set merely repeats an identical
// define.
struct DefineLine {
    std::uint64_t bit;
    const char* vertex;
    const char* fragment;
};

// The fixed order in which the lines are appended.
const DefineLine kDefineLines[] = {
    {kFxHorizonKill, "#define HORIZON_KILL\n", "#define HORIZON_KILL\n"},
    {kFxVertexColor, "#define HAS_VERTEX_COLOR\n", "#define HAS_VERTEX_COLOR\n"},
    {kFxVertexAlpha, "#define HAS_VERTEX_COLOR\n#define HAS_VERTEX_ALPHA\n", "#define HAS_VERTEX_COLOR\n"},
    {kFxNormal, "#define HAS_NORMAL\n", "#define HAS_NORMAL\n"},
    {kFxRim, "", "#define RIM\n"},
    {kFxUVRepeat, "", "#define UV_REPEAT\n"},
    {kFxUVExtend, "#define UV_EXTEND\n", ""},
    {kFxMask, "#define TEXTURE1_MASK\n", "#define TEXTURE1_MASK\n"},
    {kFxAlphaFromRed, "", "#define RGD\n"},
    {kFxColorKill, "", "#define COLOR_KILL\n"},
};

} // namespace

// The buffer has room to spare: the prefix takes 9 characters, a 64-bit number at most 20, and the
// terminator one. Skinned with mask is 0x81, so its key is fx_cross_129.
std::string effectProgramKey(std::uint64_t bits) {
    char key[48];
    std::snprintf(key, sizeof(key), "fx_cross_%lld", static_cast<long long>(bits));
    return key;
}

// The defines must come before the shader text, since its #ifdef lines see just what was defined
// above them.
EffectProgramSource effectProgramSource(std::uint64_t bits) {
    EffectProgramSource source;
    source.key = effectProgramKey(bits);
    for (const DefineLine& line : kDefineLines) {
        if ((bits & line.bit) != 0) {
            source.vertex += line.vertex;
            source.fragment += line.fragment;
        }
    }
    // The cylinder bit is tested first, so a set holding both it and the skinned bit gets the
    // cylinder text, though its key still contains both bits.
    if ((bits & kFxCylinder) != 0)
        source.vertex += fxshaders::cylinderVert;
    else if ((bits & kFxSkinned) != 0)
        source.vertex += fxshaders::skinnedVert;
    else
        source.vertex += fxshaders::defaultVert;
    source.fragment += fxshaders::effectFrag;
    return source;
}

GLProgramState* getEffectProgramState(std::uint64_t bits) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    const std::string key = effectProgramKey(bits);
    GLProgram* program = cache->getGLProgram(key);
    if (program == nullptr) {
        // Assembled only for a variant not built yet.
        const EffectProgramSource source = effectProgramSource(bits);
        // A failed build returns before anything is cached, so a later request for the same bits
        // tries to compile again.
        program = GLProgram::createWithByteArrays(source.vertex.c_str(), source.fragment.c_str());
        if (program == nullptr)
            return nullptr;
        cache->addGLProgram(program, key);
    }
    return GLProgramState::getOrCreateWithGLProgram(program);
}

// Other bits are left alone: turning 0x10 off in 0x90 leaves 0x80.
void setEffectFeatureBit(std::uint64_t& bits, std::uint64_t bit, bool on) {
    if (on)
        bits |= bit;
    else
        bits &= ~bit;
}

} // namespace fx
} // namespace gx
