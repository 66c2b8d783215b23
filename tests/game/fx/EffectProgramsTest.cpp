// The effect shader variants: every text the feature bits can select compiles as GLSL ES
// 1.00 behind the engine's header, the define lines follow their fixed order (golden text),
// keys and sources, and the variants link and are cached in the headless context.
#include <GLES2/gl2.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestPaths.h"
#include "base/AutoreleasePool.h"
#include "game/fx/EffectPrograms.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "support/GLCallCounter.h"
#include "support/GLContext.h"
#include "support/ProgramCacheGLTest.h"
#include "support/GoldenImage.h"
#include "support/ShaderValidator.h"

using namespace gx::fx;

namespace {

// Every bit that changes a text.
const std::uint64_t kTextBits[] = {kFxSkinned,  kFxAlphaFromRed, kFxHorizonKill, kFxNormal,
                                   kFxRim,      kFxVertexColor,  kFxVertexAlpha, kFxMask,
                                   kFxUVRepeat, kFxUVExtend,     kFxCylinder,    kFxColorKill};
constexpr int kTextBitCount = sizeof kTextBits / sizeof kTextBits[0];

std::uint64_t bitsOf(int combination) {
    std::uint64_t bits = 0;
    for (int i = 0; i < kTextBitCount; ++i)
        if (combination & (1 << i))
            bits |= kTextBits[i];
    return bits;
}

} // namespace

// Of all 4096 sets of the bits that change a text, each distinct text compiles for
// glslangValidator as the GL ES driver sees it (the stages are not linked there: the
// engine's header gives them different default precisions).
TEST(EffectPrograms, EveryDistinctTextPassesTheValidator) {
    std::map<std::string, std::string> vertexTexts; // text -> a key that gives it
    std::map<std::string, std::string> fragmentTexts;
    for (int combination = 0; combination < (1 << kTextBitCount); ++combination) {
        const EffectProgramSource source = effectProgramSource(bitsOf(combination));
        vertexTexts.emplace(source.vertex, source.key);
        fragmentTexts.emplace(source.fragment, source.key);
    }
    // Vertex: three sources over their defines; fragment: one source over its ten lines.
    EXPECT_GT(vertexTexts.size(), 100u);
    EXPECT_GT(fragmentTexts.size(), 100u);

    testsupport::expectShaderTextsCompile(vertexTexts, fragmentTexts);
}

TEST(EffectPrograms, KeysSourcesAndTheOrderOfDefines) {
    EXPECT_EQ(effectProgramSource(0x820).key, "fx_cross_2080");
    EXPECT_EQ(effectProgramKey(0x820), "fx_cross_2080");

    // The cylinder source wins over the skinned one; the skinned one over the default.
    const std::string cylinder = effectProgramSource(kFxCylinder | kFxSkinned).vertex;
    EXPECT_NE(cylinder.find("a_uvah"), std::string::npos);
    EXPECT_EQ(cylinder.find("u_matrixPalette"), std::string::npos);
    EXPECT_NE(effectProgramSource(kFxSkinned).vertex.find("u_matrixPalette"), std::string::npos);
    EXPECT_NE(effectProgramSource(0).vertex.find("attribute vec4 a_position"), std::string::npos);

    // Bits without a define change only the key.
    for (std::uint64_t ignored : {0x100ull, 0x200ull, 0x4000ull, 0x100ull | 0x8000ull}) {
        const EffectProgramSource a = effectProgramSource(0x820 | ignored);
        const EffectProgramSource b = effectProgramSource(0x820);
        EXPECT_NE(a.key, b.key) << ignored;
        EXPECT_EQ(a.vertex, b.vertex) << ignored;
        EXPECT_EQ(a.fragment, b.fragment) << ignored;
    }

    // All define lines, in the fixed order, each to its stages.
    const EffectProgramSource all = effectProgramSource(0x3FFF);
    EXPECT_EQ(all.vertex.rfind("#define HORIZON_KILL\n#define HAS_VERTEX_COLOR\n#define HAS_VERTEX_COLOR\n"
                               "#define HAS_VERTEX_ALPHA\n#define HAS_NORMAL\n#define UV_EXTEND\n"
                               "#define TEXTURE1_MASK\n\n",
                               0),
              0u);
    EXPECT_EQ(all.fragment.rfind("#define HORIZON_KILL\n#define HAS_VERTEX_COLOR\n#define HAS_VERTEX_COLOR\n"
                                 "#define HAS_NORMAL\n#define RIM\n#define UV_REPEAT\n#define TEXTURE1_MASK\n"
                                 "#define RGD\n#define COLOR_KILL\n\n",
                                 0),
              0u);
    EXPECT_EQ(effectProgramSource(0).vertex.find("#define"), std::string::npos);

    std::uint64_t bits = 0;
    setEffectFeatureBit(bits, kFxVertexColor, true);
    setEffectFeatureBit(bits, kFxCylinder, true);
    setEffectFeatureBit(bits, kFxVertexColor, false);
    EXPECT_EQ(bits, kFxCylinder);
}

// The assembled texts of the variants the effect's drawables use, against golden text files
// (VOSTEL_UPDATE_GOLDENS=1 writes them anew).
TEST(EffectPrograms, AssembledTextsMatchTheirGoldens) {
    for (std::uint64_t bits :
         {std::uint64_t{0x820}, std::uint64_t{0x3FFF}, std::uint64_t{0x1000 | 0x80 | 0x4}}) {
        const EffectProgramSource source = effectProgramSource(bits);
        const std::string text = "-- vertex\n" + source.vertex + "-- fragment\n" + source.fragment;
        const std::string path = std::string(VOSTEL_TEST_DATA) + "/fx/" + source.key + ".glsl.txt";
        EXPECT_TRUE(testsupport::matchesGoldenText(text, path));
    }
}

using EffectProgramsGLTest = testsupport::ProgramCacheGLTest;

TEST_F(EffectProgramsGLTest, EachBitAndTheDrawablesSetsLinkAndAreBuiltOnce) {
    std::vector<std::uint64_t> sets = {0};
    for (std::uint64_t bit : kTextBits)
        sets.push_back(bit);
    // What planes and cylinders ask for, with and without their material switches.
    for (std::uint64_t extra : {0x0ull, 0x2ull, 0x4ull, 0x80ull, 0x400ull, 0x2000ull, 0x2486ull}) {
        sets.push_back(kFxVertexColor | kFxUVExtend | extra);
        sets.push_back(kFxCylinder | extra);
    }
    for (std::uint64_t bits : sets)
        EXPECT_TRUE(linked(getEffectProgramState(bits))) << bits;

    // A second request compiles nothing and hands back the same shared state.
    gx::GLProgramState* first = getEffectProgramState(0x820);
    testsupport::GLCallCounter::reset();
    EXPECT_EQ(getEffectProgramState(0x820), first);
    EXPECT_EQ(testsupport::GLCallCounter::count("glCompileShader"), 0);
    EXPECT_EQ(testsupport::GLCallCounter::count("glLinkProgram"), 0);
    EXPECT_EQ(first->getGLProgram(), gx::GLProgramCache::getInstance()->getGLProgram("fx_cross_2080"));

    // An ignored bit: a key and a program of its own, from the same texts.
    gx::GLProgramState* other = getEffectProgramState(0x920);
    ASSERT_TRUE(linked(other));
    EXPECT_NE(other->getGLProgram(), first->getGLProgram());
}
