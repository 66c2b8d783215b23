/*
 * Turns feature flags into shader text with a cache key, and that pair into a program state. The
 * source functions only build strings; the state getters pass their result to one cached lookup,
 * which compiles when the key is new. Since a hit is decided by the key alone, a flag that changes
 * the text must also change the key.
 */
#include "game/skin/SkinPrograms.h"

#include "game/skin/SkinShaderTexts.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Output beyond 95 characters would be cut, and cut keys could collide. The longest one here, the
// shadow key with four 11-character ints, takes 65.
std::string printed(const char* format, ...) {
    char key[96];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(key, sizeof(key), format, arguments);
    va_end(arguments);
    return key;
}

// The text is built by the caller even when the program is cached. A failed build returns null and
// stores nothing, so the next call with that key tries again.
gx::GLProgramState* cachedProgramState(const SkinProgramSource& source) {
    gx::GLProgramCache* cache = gx::GLProgramCache::getInstance();
    gx::GLProgram* program = cache->getGLProgram(source.key);
    if (program == nullptr) {
        program = gx::GLProgram::createWithByteArrays(source.vertex.c_str(), source.fragment.c_str());
        if (program == nullptr)
            return nullptr;
        cache->addGLProgram(program, source.key);
    }
    return gx::GLProgramState::getOrCreateWithGLProgram(program);
}

} // namespace

SkinProgramSource skinProgramSource(long long bits) {
    SkinProgramSource source;
    // The key takes the bits as given, so a flow option without kSkinFlow changes the key but adds
    // no define line.
    source.key = printed("skin_cross_%lld", bits);
    // The define lines in this order; the first layer's options and the whole second layer
    // only with the first layer, the second layer's options only with the second layer.
    const bool flow = (bits & kSkinFlow) != 0;
    const bool flow2 = flow && (bits & kSkinFlow2) != 0;
    const struct {
        bool on;
        const char* line;
    } defines[] = {
        {(bits & kSkinAlphaTest) != 0, "#define USE_ALPHA\n"},
        {(bits & kSkinWrite) != 0, "#define USE_WRITE\n"},
        {flow, "#define USE_FLOW\n"},
        {flow && (bits & kSkinFlowMask) != 0, "#define USE_FLOW_MASK\n"},
        {flow && (bits & kSkinFlowLight) != 0, "#define USE_FLOW_LIGHT\n"},
        {flow2, "#define USE_FLOW2\n"},
        {flow2 && (bits & kSkinFlowMask2) != 0, "#define USE_FLOW_MASK2\n"},
        {flow2 && (bits & kSkinFlowLight2) != 0, "#define USE_FLOW_LIGHT2\n"},
        {(bits & kSkinAlphaFromRed) != 0, "#define RGD\n"},
    };
    // The defines must come before the shader body appended below, as a define only affects the
    // text after it.
    for (const auto& define : defines) {
        if (define.on)
            source.fragment += define.line;
    }
    if ((bits & kSkinSpecular) != 0) {
        source.fragment += "#define SPECULAR\n";
        source.vertex += "#define SPECULAR\n";
    }
    if ((bits & kSkinSkinned) != 0) {
        source.vertex += skinshaders::skinningRows;
        source.vertex += skinshaders::skinSkinnedVertMain;
    } else {
        source.vertex += skinshaders::skinStaticVert;
    }
    source.fragment += skinshaders::skinFrag;
    return source;
}

// alphaFromRed adds its line only together with alphaTest, and of clip only the lowest bit counts,
// while the key records the four values unchanged. Equal text can thus sit under several keys:
// clip 0 and clip 2 differ in the key alone.
SkinProgramSource shadowProgramSource(int skinned, int alphaTest, int alphaFromRed, int clip) {
    SkinProgramSource source;
    source.key = printed("skin_shadow_cross_%d_%d_%d_%d", skinned, alphaTest, alphaFromRed, clip);
    source.vertex = skinned != 0 ? std::string(skinshaders::skinningRows) + skinshaders::shadowMain +
                                       skinshaders::shadowSkinnedVert
                                 : std::string(skinshaders::shadowMain) + skinshaders::shadowStaticVert;
    source.fragment = skinshaders::shadowFrag;
    // Each line goes in front, so the fragment text begins CLIP, RGD, USE_ALPHA.
    if (alphaTest != 0) {
        source.vertex = "#define USE_ALPHA\n" + source.vertex;
        source.fragment = "#define USE_ALPHA\n" + source.fragment;
        if (alphaFromRed != 0)
            source.fragment = "#define RGD\n" + source.fragment;
    }
    if ((clip & 1) != 0) {
        source.vertex = "#define CLIP\n" + source.vertex;
        source.fragment = "#define CLIP\n" + source.fragment;
    }
    return source;
}

// Shares its vertex text with the unskinned skin program. Only the lowest bit of alphaFromRed
// matters to the fragment: 1 and 3 add the define, 2 does not.
SkinProgramSource waterProgramSource(int alphaFromRed) {
    SkinProgramSource source;
    source.key = printed("skin_water_cross_%d", alphaFromRed);
    source.vertex = skinshaders::skinStaticVert;
    source.fragment = skinshaders::waterFrag;
    if ((alphaFromRed & 1) != 0)
        source.fragment = "#define RGD\n" + source.fragment;
    return source;
}

// There are no options, so one fixed key is enough.
SkinProgramSource clipProgramSource() {
    return SkinProgramSource{"skin_clip_0", skinshaders::clipVert, skinshaders::clipFrag};
}

gx::GLProgramState* getSkinProgramState(long long bits) {
    return cachedProgramState(skinProgramSource(bits));
}

gx::GLProgramState* getShadowProgramState(int skinned, int alphaTest, int alphaFromRed, int clip) {
    return cachedProgramState(shadowProgramSource(skinned, alphaTest, alphaFromRed, clip));
}

gx::GLProgramState* getWaterProgramState(int alphaFromRed) {
    return cachedProgramState(waterProgramSource(alphaFromRed));
}

gx::GLProgramState* getClipProgramState() {
    return cachedProgramState(clipProgramSource());
}

// Leaves the other bits alone: with bits 5 and bit 4, off gives 1 and on keeps 5.
void setSkinFeatureBit(long long& bits, long long bit, bool on) {
    if (on)
        bits |= bit;
    else
        bits &= ~bit;
}
