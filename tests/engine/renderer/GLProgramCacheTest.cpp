/*
 * Tests when the program cache builds, keeps, replaces and rebuilds its GL programs. Link counts
 * from GLCallCounter show when work is done, while GL program names taken before and after an
 * event show which programs were rebuilt behind an unchanged GLProgram pointer. The usual path is
 * checkEffectShaderExist, which builds an effect program on first use, followed by getGLProgram.
 * Counters are reset just before the step being measured, so moving a reset or an early
 * getInstance changes the expected numbers.
 */
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "event/EventDispatcher.h"
#include "base/Log.h"
#include "host/surface/SurfaceFactory.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/shaders/Shaders2D.h"
#include "support/GLCallCounter.h"
#include "support/GLContext.h"

using gx::GLProgram;
using gx::GLProgramCache;
using testsupport::GLCallCounter;

namespace {

// The programs whose sources depend on the configured light counts. The five entries match the
// five links expected when the configuration is loaded, so the list and that number change
// together.
const char* const kLitKeys[] = {
    "Shader3DPositionNormal",
    "Shader3DPositionNormalTexture",
    "Shader3DSkinPositionNormalTexture",
    "Shader3DPositionBumpedNormalTexture",
    "Shader3DSkinPositionBumpedNormalTexture",
};

bool isLit(const std::string& key) {
    for (const char* lit : kLitKeys) {
        if (key == lit)
            return true;
    }
    return false;
}

// GL program names by key, for every program the cache holds among the given keys.
std::map<std::string, unsigned> programNames(GLProgramCache* cache, const std::vector<std::string>& keys) {
    std::map<std::string, unsigned> names;
    for (const std::string& key : keys) {
        // A key the cache does not hold gets no entry, so comparing two maps also compares which
        // programs existed. A program that is held but failed to link would be entered as 0.
        if (GLProgram* program = cache->getGLProgram(key))
            names[key] = program->getProgram();
    }
    return names;
}

// Covers effect programs as well as built-in ones. An effect that has not been used yet is simply
// left out by programNames.
std::vector<std::string> allKeys() {
    std::vector<std::string> keys;
    for (const auto& source : GLProgramCache::getProgramSources())
        keys.push_back(source.key);
    return keys;
}

// The log sink is a plain function without a context argument, so the lines it receives have to
// land in a variable at file scope. A test clears it before the step whose output it counts.
std::vector<std::string> s_logLines;
void collectLog(const char* line) {
    s_logLines.push_back(line);
}

// Leaves no context current, as a lost one does: every program built meanwhile fails. The
// shared context is current again when it goes, whatever the test did.
class ContextLost {
public:
    // Making a small headless surface current pushes the shared context aside, and destroying that
    // surface then leaves nothing current.
    ContextLost() {
        host::SurfaceConfig config;
        config.width = 16;
        config.height = 16;
        config.forceHeadless = true;
        std::string reason;
        std::unique_ptr<host::Surface> surface = host::SurfaceFactory::create(config, &reason);
        // Must be read before the surface is reset. If creation returned null, the test
        // short-circuits and made stays false.
        made = surface && surface->makeCurrent();
        // Its end leaves no context current.
        surface.reset();
        // The engine's record of GL state describes a context that is no longer current. Kept, it
        // could make later calls look redundant and be skipped.
        gx::GL::forgetState();
    }
    // The context comes first and the record is dropped after it, so that the engine starts afresh
    // against the context it will really use.
    ~ContextLost() {
        testsupport::GLContext::instance().makeCurrent();
        gx::GL::forgetState();
    }
    // A copy would run the destructor a second time and bring the shared context back while the
    // test still counts on having none.
    ContextLost(const ContextLost&) = delete;
    ContextLost& operator=(const ContextLost&) = delete;

    // True only if the temporary surface really became current. A test asserts it first, because
    // otherwise the shared context might still be in place and programs would build.
    bool made = false;
};

} // namespace

using GLProgramCacheTest = EngineGLTest;

TEST_F(GLProgramCacheTest, BuildsEveryBuiltinAndEffectProgramOnMesa) {
    // Has to precede getInstance: the built-in programs are linked while the cache is being made,
    // and those links are the ones counted.
    GLCallCounter::reset();
    GLProgramCache* cache = GLProgramCache::getInstance();
    EXPECT_EQ(GLCallCounter::count("glLinkProgram"), 36) << "the effect programs wait for their first use";

    for (const auto& source : GLProgramCache::getProgramSources()) {
        // Called for built-in keys too, which are already in the cache. For an effect key this
        // call is what builds the program, so the lookup after it must succeed.
        cache->checkEffectShaderExist(source.key);
        GLProgram* program = cache->getGLProgram(source.key);
        ASSERT_NE(program, nullptr) << source.key;
        EXPECT_NE(program->getProgram(), 0u) << source.key << " does not link";
    }

    // The world-space variants take only the projection.
    GLProgram* colorNoMVP = cache->getGLProgram("ShaderPositionColor_noMVP");
    EXPECT_NE(colorNoMVP->getBuiltinUniformLocation(GLProgram::UNIFORM_P_MATRIX), -1);
    EXPECT_EQ(colorNoMVP->getBuiltinUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), -1);

    GLProgram* particleColor = cache->getGLProgram("Shader3DParticleColor");
    GLProgram* particleTexture = cache->getGLProgram("Shader3DParticleTexture");
    // The two particle programs must be separate objects, and only the textured one may have a
    // sampler. A mix-up of their sources would show in the next two checks.
    EXPECT_NE(particleColor, particleTexture);
    EXPECT_EQ(particleColor->getBuiltinUniformLocation(GLProgram::UNIFORM_SAMPLER0), -1);
    EXPECT_NE(particleTexture->getBuiltinUniformLocation(GLProgram::UNIFORM_SAMPLER0), -1);

    // The lit programs see the configured lights; normal mapping adds its attributes.
    GLProgram* bumped = cache->getGLProgram("Shader3DSkinPositionBumpedNormalTexture");
    EXPECT_NE(bumped->getVertexAttrib("a_tangent"), nullptr);
    EXPECT_NE(bumped->getUniform("u_normalTex"), nullptr);
    EXPECT_NE(bumped->getUniform("u_matrixPalette"), nullptr);
    GLProgram* lit = cache->getGLProgram("Shader3DPositionNormalTexture");
    EXPECT_EQ(lit->getVertexAttrib("a_tangent"), nullptr);
    EXPECT_NE(lit->getUniform("u_PointLightSourceRangeInverse"), nullptr);
    EXPECT_NE(lit->getBuiltinUniformLocation(GLProgram::UNIFORM_NORMAL_MATRIX), -1);
}

TEST_F(GLProgramCacheTest, BuildsEffectProgramsOnceAndOnlyForKnownKeys) {
    GLProgramCache* cache = GLProgramCache::getInstance();

    // Append type 1 has no effect programs.
    cache->checkEffectShaderExist("effect_program_2_1");
    EXPECT_EQ(cache->getGLProgram("effect_program_2_1"), nullptr);
    cache->checkEffectShaderExist("no_such_program");
    EXPECT_EQ(cache->getGLProgram("no_such_program"), nullptr);

    // The counter covers both requests for the same effect. The first links it and the second must
    // find it, which gives a total of one link.
    GLCallCounter::reset();
    cache->checkEffectShaderExist("effect_program_1_0");
    GLProgram* edge = cache->getGLProgram("effect_program_1_0");
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->getReferenceCount(), 1u) << "the cache holds the only reference";
    cache->checkEffectShaderExist("effect_program_1_0");
    EXPECT_EQ(cache->getGLProgram("effect_program_1_0"), edge);
    EXPECT_EQ(GLCallCounter::count("glLinkProgram"), 1);

    // AT3 reads its alpha from the second texture.
    cache->checkEffectShaderExist("effect_program_8_3");
    GLProgram* matrix = cache->getGLProgram("effect_program_8_3");
    ASSERT_NE(matrix, nullptr);
    EXPECT_NE(matrix->getBuiltinUniformLocation(GLProgram::UNIFORM_SAMPLER1), -1);
    EXPECT_NE(matrix->getUniform("s_colorMatrixG"), nullptr);
}

TEST_F(GLProgramCacheTest, AProgramThatFailedIsBuiltOncePerContext) {
    // Must exist before the cache is made, so that the built-in programs are attempted without a
    // context and fail. It also outlives all the steps below, and its destructor brings the shared
    // context back even if an assertion ends the test early.
    ContextLost lost;
    ASSERT_TRUE(lost.made);
    GLCallCounter::reset();
    GLProgramCache* cache = GLProgramCache::getInstance();
    EXPECT_EQ(GLCallCounter::count("glLinkProgram"), 36) << "each built-in program is tried once";

    // A built-in program was tried when the cache was made, an effect program at its first use.
    struct Case {
        const char* key;
        int firstAttempts;
    };
    // The built-in program has already used up its attempt while the cache was made, so three uses
    // cost 0 links. The effect program has not been tried, so its first use costs 1 and the other
    // two cost none.
    const Case cases[] = {{"ShaderPositionTexture", 0}, {"effect_program_4_0", 1}};
    // Three uses: the links they cost (each with its compiles), and how many found a linked program.
    auto useThreeTimes = [cache](const std::string& key, int* linked) {
        GLCallCounter::reset();
        *linked = 0;
        // Looks the program up the way a caller would, checking first and fetching afterwards. A
        // null program and one whose GL name is 0 both count as not linked.
        for (int i = 0; i < 3; ++i) {
            cache->checkEffectShaderExist(key);
            GLProgram* program = cache->getGLProgram(key);
            *linked += program != nullptr && program->getProgram() != 0 ? 1 : 0;
        }
        const int links = GLCallCounter::count("glLinkProgram");
        // Compares two yes-or-no answers: shaders may be compiled exactly when a link is attempted
        // too. This catches a cache that skips the link but still compiles on every use.
        EXPECT_EQ(GLCallCounter::count("glCompileShader") == 0, links == 0) << key;
        return links;
    };
    int linked = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(useThreeTimes(c.key, &linked), c.firstAttempts) << c.key;
        EXPECT_EQ(linked, 0) << c.key << ": no failed program is kept as if it worked";
    }

    // The context made again, failing again: one more try.
    cache->reloadDefaultGLPrograms();
    // The helper resets the counter after the reload has returned, so the one link seen here is
    // made by a use of the program. The built-in key now costs 1 as well, because the reload
    // cleared its earlier failure.
    for (const Case& c : cases) {
        EXPECT_EQ(useThreeTimes(c.key, &linked), 1) << c.key;
        EXPECT_EQ(linked, 0) << c.key;
    }

    // New light counts are new sources for the lit programs only.
    director->getEventDispatcher()->setEnabled(true);
    director->getEventDispatcher()->dispatchCustomEvent("config_file_loaded");
    // The lit program gets one new attempt although it failed before, since its sources have
    // changed. The unlit one stays at 0 because nothing about it is new.
    EXPECT_EQ(useThreeTimes("Shader3DPositionNormal", &linked), 1);
    EXPECT_EQ(useThreeTimes("ShaderPositionTexture", &linked), 0);

    // A working context made again: built once and kept.
    ASSERT_TRUE(testsupport::GLContext::instance().makeCurrent());
    gx::GL::forgetState();
    cache->reloadDefaultGLPrograms();
    for (const Case& c : cases) {
        EXPECT_EQ(useThreeTimes(c.key, &linked), 1) << c.key;
        // All three uses find a linked program, yet only the first of them paid for a link.
        EXPECT_EQ(linked, 3) << c.key;
    }
}

TEST_F(GLProgramCacheTest, AddGLProgramKeepsOneReferencePerKey) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* stored = cache->getGLProgram("ShaderPositionTexture");
    const unsigned before = stored->getReferenceCount();
    // Storing a program under the key it already has must leave its count unchanged. Releasing the
    // old entry before retaining the new one could destroy the very object being stored.
    cache->addGLProgram(stored, "ShaderPositionTexture");
    EXPECT_EQ(stored->getReferenceCount(), before);

    // Keeps the old program alive after it is replaced, so that its count can still be read. The
    // count goes to before + 1 here, and back to before when the cache drops its own reference.
    stored->retain();
    GLProgram* replacement =
        GLProgram::createWithByteArrays(gx::shaders::positionTextureVert, gx::shaders::positionTextureFrag);
    ASSERT_NE(replacement, nullptr);
    cache->addGLProgram(replacement, "ShaderPositionTexture");
    EXPECT_EQ(cache->getGLProgram("ShaderPositionTexture"), replacement);
    EXPECT_EQ(stored->getReferenceCount(), before) << "the cache let go of the old program";
    // One reference from its creation and one held by the cache.
    EXPECT_EQ(replacement->getReferenceCount(), 2u);
    stored->release();

    // A null program is ignored and does not empty the key, so the replacement stays.
    cache->addGLProgram(nullptr, "ShaderPositionTexture");
    EXPECT_EQ(cache->getGLProgram("ShaderPositionTexture"), replacement);
}

TEST_F(GLProgramCacheTest, ConfigFileLoadedRebuildsExactlyTheLitPrograms) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    const std::vector<std::string> keys = allKeys();
    const auto before = programNames(cache, keys);

    // Events flow once the Director has a view; this test has none.
    director->getEventDispatcher()->setEnabled(true);
    GLCallCounter::reset();
    director->getEventDispatcher()->dispatchCustomEvent("config_file_loaded");
    // Checked before any program is looked up again, so the five links were made during the
    // dispatch itself and not put off until the next use.
    EXPECT_EQ(GLCallCounter::count("glLinkProgram"), 5);

    const auto after = programNames(cache, keys);
    ASSERT_EQ(after.size(), before.size());
    // The programs are compared by GL name, not by pointer: a rebuilt program shows a new name,
    // and an untouched one has to show exactly the old one.
    for (const auto& entry : before) {
        SCOPED_TRACE(entry.first);
        GLProgram* program = cache->getGLProgram(entry.first);
        EXPECT_NE(program->getProgram(), 0u);
        if (isLit(entry.first))
            EXPECT_NE(after.at(entry.first), entry.second) << "rebuilt in place";
        else
            EXPECT_EQ(after.at(entry.first), entry.second);
    }

    // A cache that is gone no longer listens.
    GLProgramCache::destroyInstance();
    // There is no value to check. The test passes if the event finds no listener left that still
    // points at the destroyed cache.
    director->getEventDispatcher()->dispatchCustomEvent("config_file_loaded");
}

TEST_F(GLProgramCacheTest, FailedCompileOrLinkLogsAndLeavesNoProgram) {
    gx::setLogConsoleSink(collectLog);
    s_logLines.clear();

    // The shader uses an undeclared name, so compilation fails and no object is returned at all.
    // One log line has to carry both the stage that failed and the compiler's own text.
    EXPECT_EQ(GLProgram::createWithByteArrays(gx::shaders::positionTextureVert,
                                              "void main() { gl_FragColor = missing_value; }"),
              nullptr);
    ASSERT_EQ(s_logLines.size(), 1u);
    EXPECT_NE(s_logLines[0].find("fragment shader does not compile"), std::string::npos) << s_logLines[0];
    EXPECT_NE(s_logLines[0].find("missing_value"), std::string::npos) << "the compiler's log follows";

    s_logLines.clear();
    // Each shader compiles on its own, but the fragment shader reads a varying that the vertex
    // shader never declares. Unlike a compile error, this returns an object, with 0 as its GL
    // name, so callers must check getProgram and not just the pointer.
    GLProgram* unlinked = GLProgram::createWithByteArrays(
        "void main() { gl_Position = vec4(0.0); }",
        "varying vec4 v_never_written; void main() { gl_FragColor = v_never_written; }");
    ASSERT_NE(unlinked, nullptr);
    EXPECT_EQ(unlinked->getProgram(), 0u);
    ASSERT_EQ(s_logLines.size(), 1u);
    EXPECT_NE(s_logLines[0].find("does not link"), std::string::npos) << s_logLines[0];
    EXPECT_NE(s_logLines[0].find("v_never_written"), std::string::npos) << s_logLines[0];
    // Takes the collector out again, so that later tests do not log into s_logLines.
    gx::setLogConsoleSink(nullptr);

    // Drawing with it is harmless.
    unlinked->use();
    unlinked->setUniformsForBuiltins();
    // Neither call may raise a GL error, even though there is no linked program to select or to
    // set uniforms on.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Last in this file: the switch cannot be undone in this process.
TEST_F(GLProgramCacheTest, PrecisionSwitchAppliesToTheNamedSourcesAtTheirNextBuild) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    // Both effects are built ahead of the snapshot so that they appear in it. One is expected to
    // change after the reload and the other to stay as it is.
    cache->checkEffectShaderExist("effect_program_4_0");
    cache->checkEffectShaderExist("effect_program_4_3");
    const std::vector<std::string> keys = allKeys();
    const auto before = programNames(cache, keys);
    GLProgram* texture = cache->getGLProgram("ShaderPositionTexture");

    GLProgramCache::setPrecisionHeightShader();
    // Nothing is rebuilt by the switch itself.
    EXPECT_EQ(programNames(cache, keys), before);

    std::map<std::string, std::string> fragments;
    // The source list already shows the switch at this point, while the cached programs still run
    // what they were built from. The sources are therefore checked before the reload and the
    // programs after it.
    for (const auto& source : GLProgramCache::getProgramSources())
        fragments[source.key] = source.fragment;
    const std::string lowp = "precision lowp float;";
    // These fragment sources must have lost the lowp line. The three in the next loop must still
    // have it, which shows that the switch works on named sources and not on all of them.
    for (const char* key : {"ShaderPositionTexture", "ShaderPositionTextureColor", "ShaderPosition_uColor",
                            "ShaderPositionLengthTextureColor", "effect_program_1_3"})
        EXPECT_EQ(fragments[key].find(lowp), std::string::npos) << key;
    for (const char* key : {"ShaderLabelNormal", "ShaderPositionTextureA8Color",
                            "SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_U_COLOR"})
        EXPECT_NE(fragments[key].find(lowp), std::string::npos) << key;
    EXPECT_EQ(fragments["ShaderPositionLengthTextureColor"].find("mediump"), std::string::npos);

    cache->reloadDefaultGLPrograms();
    EXPECT_EQ(cache->getGLProgram("ShaderPositionTexture"), texture) << "the same object, rebuilt";
    const auto after = programNames(cache, keys);
    for (const auto& entry : after) {
        SCOPED_TRACE(entry.first);
        EXPECT_NE(entry.second, 0u);
        // effect_program_4_0 is rebuilt along with the built-in programs, while effect_program_4_3
        // keeps its GL name. Comparing both shows that the reload tells the append types apart.
        if (entry.first == "effect_program_4_3")
            EXPECT_EQ(entry.second, before.at(entry.first)) << "append type 3 effects are left alone";
        else
            EXPECT_NE(entry.second, before.at(entry.first));
    }
}
