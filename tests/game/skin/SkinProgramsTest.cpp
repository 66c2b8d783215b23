// The skin shader variants: every distinct text compiles as GLSL ES 1.00 behind the
// engine's header, the variants link in the headless context, and a few assembled texts
// match their golden text files (VOSTEL_UPDATE_GOLDENS=1 writes them anew).
#include <GLES2/gl2.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestPaths.h"
#include "base/AutoreleasePool.h"
#include "game/skin/SkinPrograms.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "support/GLContext.h"
#include "support/ProgramCacheGLTest.h"
#include "support/GoldenImage.h"
#include "support/ShaderValidator.h"

namespace {

std::vector<SkinProgramSource> everyShadowAndWater() {
    std::vector<SkinProgramSource> sources;
    for (int key = 0; key < 16; ++key)
        sources.push_back(shadowProgramSource(key & 1, (key >> 1) & 1, (key >> 2) & 1, (key >> 3) & 1));
    sources.push_back(waterProgramSource(0));
    sources.push_back(waterProgramSource(1));
    sources.push_back(clipProgramSource());
    return sources;
}

} // namespace

// Of all 2048 feature sets and every shadow, water and clip key, each distinct pair of
// texts compiles for glslangValidator as the GL ES driver would see it.
TEST(SkinPrograms, EveryDistinctTextPassesTheValidator) {
    std::map<std::string, std::string> vertexTexts; // text -> a key that gives it
    std::map<std::string, std::string> fragmentTexts;
    std::vector<SkinProgramSource> sources = everyShadowAndWater();
    for (long long bits = 0; bits < 2048; ++bits)
        sources.push_back(skinProgramSource(bits));
    for (const SkinProgramSource& source : sources) {
        vertexTexts.emplace(source.vertex, source.key);
        fragmentTexts.emplace(source.fragment, source.key);
    }

    testsupport::expectShaderTextsCompile(vertexTexts, fragmentTexts);
}

TEST(SkinPrograms, DefinesFollowTheFixedOrderAndOnlyUnderTheirLayer) {
    const long long all = 2047;
    const std::string fragment = skinProgramSource(all).fragment;
    const char* order[] = {
        "USE_ALPHA",      "USE_WRITE",       "USE_FLOW\n", "USE_FLOW_MASK\n", "USE_FLOW_LIGHT\n", "USE_FLOW2",
        "USE_FLOW_MASK2", "USE_FLOW_LIGHT2", "RGD",        "SPECULAR"};
    size_t last = 0;
    for (const char* name : order) {
        const size_t at = fragment.find(std::string("#define ") + name);
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_GE(at, last) << name;
        last = at;
    }
    EXPECT_EQ(skinProgramSource(all).key, "skin_cross_2047");

    // Options of a layer that is off add nothing: only the key differs.
    const struct {
        long long bits;
        long long same;
    } ignored[] = {{16, 0}, {32, 0}, {16 | 32 | 64 | 128 | 256, 0}, {8 | 128 | 256, 8}, {1 | 64, 1}};
    for (const auto& c : ignored) {
        const SkinProgramSource a = skinProgramSource(c.bits);
        const SkinProgramSource b = skinProgramSource(c.same);
        EXPECT_NE(a.key, b.key);
        EXPECT_EQ(a.vertex, b.vertex) << a.key;
        EXPECT_EQ(a.fragment, b.fragment) << a.key;
    }
    const SkinProgramSource specular = skinProgramSource(1024);
    EXPECT_EQ(specular.vertex.rfind("#define SPECULAR\n", 0), 0u);
    EXPECT_EQ(specular.fragment.rfind("#define SPECULAR\n", 0), 0u);
    EXPECT_EQ(skinProgramSource(0).vertex.find("#define"), std::string::npos);

    // The shadow's fragment lines go in front in the order CLIP, RGD, USE_ALPHA; alpha from
    // red without the alpha test adds nothing; only the lowest bit of clip counts.
    EXPECT_EQ(
        shadowProgramSource(1, 1, 1, 1).fragment.rfind("#define CLIP\n#define RGD\n#define USE_ALPHA\n", 0),
        0u);
    EXPECT_EQ(shadowProgramSource(0, 1, 1, 1).vertex.rfind("#define CLIP\n#define USE_ALPHA\n", 0), 0u);
    EXPECT_EQ(shadowProgramSource(0, 0, 1, 0).fragment, shadowProgramSource(0, 0, 0, 0).fragment);
    EXPECT_EQ(shadowProgramSource(0, 0, 0, 2).fragment, shadowProgramSource(0, 0, 0, 0).fragment);
    EXPECT_EQ(shadowProgramSource(0, 0, 0, 2).key, "skin_shadow_cross_0_0_0_2");
    EXPECT_EQ(waterProgramSource(3).fragment.rfind("#define RGD\n", 0), 0u);
    EXPECT_EQ(waterProgramSource(3).key, "skin_water_cross_3");

    long long bits = 0;
    setSkinFeatureBit(bits, kSkinFlow, true);
    setSkinFeatureBit(bits, kSkinSpecular, true);
    setSkinFeatureBit(bits, kSkinFlow, false);
    EXPECT_EQ(bits, 1024);
}

TEST(SkinPrograms, AssembledTextsMatchTheirGoldens) {
    const std::vector<SkinProgramSource> sources = {
        skinProgramSource(1 | 4 | 8 | 16 | 64 | 256 | 1024), skinProgramSource(2 | 512),
        shadowProgramSource(1, 1, 1, 1), waterProgramSource(1), clipProgramSource()};
    for (const SkinProgramSource& source : sources) {
        const std::string text = "-- vertex\n" + source.vertex + "-- fragment\n" + source.fragment;
        const std::string path = std::string(VOSTEL_TEST_DATA) + "/skin/" + source.key + ".glsl.txt";
        EXPECT_TRUE(testsupport::matchesGoldenText(text, path));
    }
}

using SkinProgramsGLTest = testsupport::ProgramCacheGLTest;

TEST_F(SkinProgramsGLTest, VariantsLinkAndAreCachedByKey) {
    std::vector<long long> featureSets = {0, 2047};
    for (long long bit = 1; bit <= 1024; bit <<= 1)
        featureSets.push_back(bit);
    for (long long bits : featureSets)
        EXPECT_TRUE(linked(getSkinProgramState(bits))) << bits;
    for (int key = 0; key < 16; ++key)
        EXPECT_TRUE(linked(getShadowProgramState(key & 1, (key >> 1) & 1, (key >> 2) & 1, (key >> 3) & 1)))
            << key;
    EXPECT_TRUE(linked(getWaterProgramState(0)));
    EXPECT_TRUE(linked(getWaterProgramState(1)));
    EXPECT_TRUE(linked(getClipProgramState()));

    // A key already built hands back the cached program; an ignored bit gets its own entry.
    gx::GLProgramCache* cache = gx::GLProgramCache::getInstance();
    gx::GLProgram* first = cache->getGLProgram("skin_cross_1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(getSkinProgramState(1)->getGLProgram(), first);
    getSkinProgramState(16);
    EXPECT_NE(cache->getGLProgram("skin_cross_16"), nullptr);
    EXPECT_NE(cache->getGLProgram("skin_cross_16"), cache->getGLProgram("skin_cross_0"));
    EXPECT_NE(cache->getGLProgram("skin_water_cross_1"), nullptr);
    EXPECT_NE(cache->getGLProgram("skin_shadow_cross_1_1_1_1"), nullptr);
}
