/*
 * Holds shader programs by string key and builds its own ones from two static tables, one built at
 * startup and one on demand. A table row becomes a ProgramSource (texts plus defines, shaped by
 * the light counts and the precision flag), which buildProgram compiles and links. The first build
 * goes through buildOnce, which files the key in _programs or, on failure, in _failed, so lookups
 * do not repeat a failing build. Reloads go through rebuild instead, which keeps the GLProgram
 * object and replaces only its contents. Clearing a key from _failed is what allows a new attempt
 * at the next lookup.
 */
#include "renderer/GLProgramCache.h"

#include <cstdio>

#include "renderer/Configuration.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerCustom.h"
#include "renderer/GLProgram.h"
#include "renderer/shaders/Shaders2D.h"
#include "renderer/shaders/Shaders3D.h"
#include "renderer/shaders/ShadersEffect.h"
#include "renderer/shaders/ShadersLabel.h"

namespace gx {

namespace {

GLProgramCache* s_sharedCache = nullptr;
// Set once by the precision switch, for the rest of the process.
bool s_withoutLowPrecision = false;

// LIT puts the three light-count macros before both sources; LIT_BUMPED adds the normal-mapping
// macro after them. Any value but NONE also makes the program part of the rebuild that follows a
// configuration change.
enum class Lights { NONE, LIT, LIT_BUMPED };

// One row of the startup table. Rows may share both sources and differ only in lights, as the
// plain and bumped normal-texture programs do, so the key alone identifies a program.
struct BuiltinProgram {
    const char* key;
    const char* vertex;
    const char* fragment;
    // Whether the precision switch applies to the fragment source.
    bool switchable;
    Lights lights;
};

using namespace shaders;

// In build order.
const BuiltinProgram kBuiltins[] = {
    {"ShaderPositionTextureColor", positionTextureColorVert, positionTextureColorFrag, true, Lights::NONE},
    {"ShaderPositionTextureColor_noMVP", positionTextureColorNoMVPVert, positionTextureColorFrag, true,
     Lights::NONE},
    {"ShaderPositionTextureColorAlphaTest", positionTextureColorVert, positionTextureColorAlphaTestFrag, true,
     Lights::NONE},
    {"ShaderPositionTextureColorAlphaTest_NoMV", positionTextureColorNoMVPVert,
     positionTextureColorAlphaTestFrag, true, Lights::NONE},
    {"ShaderPositionColor", positionColorVert, positionColorFrag, true, Lights::NONE},
    {"ShaderPositionColorTexAsPointsize", positionColorPointSizeVert, positionColorFrag, true, Lights::NONE},
    {"ShaderPositionColor_noMVP", positionTextureColorNoMVPVert, positionColorFrag, true, Lights::NONE},
    {"ShaderPositionTexture", positionTextureVert, positionTextureFrag, true, Lights::NONE},
    {"ShaderPositionTexture_uColor", positionTextureVert, positionTextureUColorFrag, true, Lights::NONE},
    {"ShaderPositionTextureA8Color", positionTextureColorVert, positionTextureA8ColorFrag, false,
     Lights::NONE},
    {"ShaderPosition_uColor", positionUColorVert, positionColorFrag, true, Lights::NONE},
    {"ShaderPositionLengthTextureColor", positionLengthTextureColorVert, positionLengthTextureColorFrag, true,
     Lights::NONE},
    {"ShaderLabelDFNormal", positionTextureColorVert, labelDistanceFieldNormalFrag, false, Lights::NONE},
    {"ShaderLabelDFGlow", positionTextureColorVert, labelDistanceFieldGlowFrag, false, Lights::NONE},
    {"ShaderUIGrayScale", positionTextureColorNoMVPVert, greyScaleFrag, false, Lights::NONE},
    {"ShaderLabelNormal", positionTextureColorVert, labelNormalFrag, false, Lights::NONE},
    {"ShaderLabelOutline", positionTextureColorVert, labelOutlineFrag, false, Lights::NONE},
    {"Shader3DPosition", position3DTextureVert, color3DFrag, false, Lights::NONE},
    {"Shader3DPositionTexture", position3DTextureVert, texture3DFrag, false, Lights::NONE},
    {"Shader3DSkinPositionTexture", skinPosition3DTextureVert, texture3DFrag, false, Lights::NONE},
    {"Shader3DPositionNormal", positionNormal3DTextureVert, positionNormal3DColorFrag, false, Lights::LIT},
    {"Shader3DPositionNormalTexture", positionNormal3DTextureVert, positionNormal3DTextureFrag, false,
     Lights::LIT},
    {"Shader3DSkinPositionNormalTexture", skinPositionNormal3DTextureVert, positionNormal3DTextureFrag, false,
     Lights::LIT},
    {"Shader3DPositionBumpedNormalTexture", positionNormal3DTextureVert, positionNormal3DTextureFrag, false,
     Lights::LIT_BUMPED},
    {"Shader3DSkinPositionBumpedNormalTexture", skinPositionNormal3DTextureVert, positionNormal3DTextureFrag,
     false, Lights::LIT_BUMPED},
    {"Shader3DParticleColor", particle3DVert, particle3DColorFrag, false, Lights::NONE},
    {"Shader3DParticleTexture", particle3DVert, particle3DTextureFrag, false, Lights::NONE},
    {"Shader3DSkybox", skyboxVert, skyboxFrag, false, Lights::NONE},
    {"Shader3DTerrain", terrainVert, terrainFrag, false, Lights::NONE},
    {"ShaderCameraClear", cameraClearVert, cameraClearFrag, false, Lights::NONE},
    {"#ShaderETC1ASPositionTextureColor", positionTextureColorVert, etc1ColorFrag, false, Lights::NONE},
    {"#ShaderETC1ASPositionTextureColor_noMVP", positionTextureColorNoMVPVert, etc1ColorFrag, false,
     Lights::NONE},
    {"#ShaderETC1ASPositionTextureGray", positionTextureColorVert, etc1GreyFrag, false, Lights::NONE},
    {"#ShaderETC1ASPositionTextureGray_noMVP", positionTextureColorNoMVPVert, etc1GreyFrag, false,
     Lights::NONE},
    {"ShaderLayerRadialGradient", layerRadialGradientVert, layerRadialGradientFrag, false, Lights::NONE},
    {"SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_U_COLOR", positionTextureVert, positionTextureAlphaUColorFrag,
     false, Lights::NONE},
};

// One row of the on-demand table. The two numbers form the key, and rows with the same bit share a
// fragment source that is told apart by the define effectSource picks.
struct EffectProgram {
    int bit;
    int appendType;
    const char* fragment;
};

// The order in which a key is matched; the rebuild takes the append-type-0 ones in it too.
const EffectProgram kEffects[] = {
    {4, 0, effectGreyFrag},  {4, 3, effectGreyFrag},        {2, 0, effectWhiteFrag},
    {2, 3, effectWhiteFrag}, {8, 0, effectColorMatrixFrag}, {8, 3, effectColorMatrixFrag},
    {1, 0, effectEdgeFrag},  {1, 3, effectEdgeFrag},
};

// Bit 4 with append type 3 gives "effect_program_4_3". Callers pass keys as text, so this format
// must stay in step with the keys they compose.
std::string effectKey(const EffectProgram& effect) {
    char key[64];
    std::snprintf(key, sizeof(key), "effect_program_%d_%d", effect.bit, effect.appendType);
    return key;
}

// The counts are read from Configuration at each call, so a rebuild after the configuration
// changes picks up new values. The text stays near 130 characters even with three ints of the
// longest form, so the buffer is large enough.
std::string lightMacros() {
    const Configuration* configuration = Configuration::getInstance();
    char macros[256];
    std::snprintf(macros, sizeof(macros),
                  "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n\n#define MAX_POINT_LIGHT_NUM %d \n\n"
                  "#define MAX_SPOT_LIGHT_NUM %d \n",
                  configuration->getMaxDirLightsInShader(), configuration->getMaxPointLightsInShader(),
                  configuration->getMaxSpotLightsInShader());
    return macros;
}

// The fragment source as the precision switch leaves it.
std::string fragmentSource(const char* fragment, bool switchable) {
    std::string text = fragment;
    // The flag is read whenever sources are made, so it affects later builds and rebuilds, not
    // programs that already exist.
    if (!switchable || !s_withoutLowPrecision)
        return text;
    // The circle's switched form also declares its varyings without precision.
    if (fragment == positionLengthTextureColorFrag)
        return positionLengthTextureColorHighPrecisionFrag;
    // The block is matched as exact text and only its first occurrence is cut. A source without it
    // comes back unchanged, so editing the block in a shader without editing the constant would
    // quietly disable the switch for that shader.
    const std::string block = lowPrecisionBlock;
    const size_t at = text.find(block);
    if (at != std::string::npos)
        text.erase(at, block.size());
    return text;
}

GLProgramCache::ProgramSource builtinSource(const BuiltinProgram& builtin) {
    GLProgramCache::ProgramSource source;
    source.key = builtin.key;
    source.vertex = builtin.vertex;
    source.fragment = fragmentSource(builtin.fragment, builtin.switchable);
    // With counts 1, 2 and 0, a LIT_BUMPED program starts with defines of 1, 2 and 0 for
    // directional, point and spot lights, then USE_NORMAL_MAPPING 1. The prefix goes into both
    // stages so that they agree on the counts.
    if (builtin.lights != Lights::NONE) {
        std::string prefix = lightMacros();
        if (builtin.lights == Lights::LIT_BUMPED)
            prefix += "\n#define USE_NORMAL_MAPPING 1 \n";
        source.vertex = prefix + source.vertex;
        source.fragment = prefix + source.fragment;
    }
    return source;
}

GLProgramCache::ProgramSource effectSource(const EffectProgram& effect) {
    GLProgramCache::ProgramSource source;
    source.key = effectKey(effect);
    source.vertex = positionTextureColorNoMVPVert;
    source.fragment = fragmentSource(effect.fragment, true);
    // The append type reaches the shader as a define handed to GLProgram, not as text joined to
    // the source as the light macros are.
    source.defines = effect.appendType == 0 ? "AT0" : "AT3";
    return source;
}

// A failed compile or link still gives the object (with program name 0): a rebuild in place
// keeps it, since program states point at it.
GLProgram* buildProgram(GLProgram* program, const GLProgramCache::ProgramSource& source) {
    // The results of compiling and linking are not checked here; a caller that cares looks at
    // getProgram() afterwards. The order matters, since uniform locations exist only once the
    // program is linked.
    program->initWithByteArrays(source.vertex.c_str(), source.fragment.c_str(), std::string(),
                                source.defines);
    program->link();
    program->updateUniforms();
    return program;
}

// A new default program is kept only when it linked: one made without a context (or by a
// failing driver) would otherwise stand in for the real one for the cache's whole life.
GLProgram* buildLinked(const GLProgramCache::ProgramSource& source) {
    // The reference that comes with new passes to the caller on success, and buildOnce hands it on
    // to the map without another retain.
    GLProgram* program = buildProgram(new GLProgram(), source);
    if (program->getProgram() != 0)
        return program;
    program->release();
    return nullptr;
}

} // namespace

GLProgramCache* GLProgramCache::getInstance() {
    if (!s_sharedCache) {
        // The pointer is set before init runs, so a getInstance call made during init would find
        // this object and not start a second cache.
        s_sharedCache = new GLProgramCache();
        s_sharedCache->init();
    }
    return s_sharedCache;
}

// A later getInstance makes a new cache and builds the startup table again. The precision flag is
// not reset by this.
void GLProgramCache::destroyInstance() {
    if (s_sharedCache)
        s_sharedCache->release();
    s_sharedCache = nullptr;
}

GLProgramCache::~GLProgramCache() {
    for (auto& entry : _programs)
        entry.second->release();
    // The listener calls into this object: it must not outlive it in a living dispatcher.
    if (_configListener) {
        // At shutdown the Director may already be gone. Then there is no dispatcher to detach
        // from, and only the cache's own reference is dropped.
        if (Director::exists())
            Director::getInstance()->getEventDispatcher()->removeEventListener(_configListener);
        _configListener->release();
    }
}

bool GLProgramCache::init() {
    loadDefaultGLPrograms();
    _configListener = EventListenerCustom::create(
        "config_file_loaded", [this](EventCustom*) { reloadDefaultGLProgramsRelativeToLights(); });
    if (_configListener) {
        // The cache keeps its own reference so that the pointer is still valid when the destructor
        // removes the listener.
        _configListener->retain();
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_configListener, -1);
    }
    return true;
}

void GLProgramCache::loadDefaultGLPrograms() {
    // An entry already there stays.
    for (const BuiltinProgram& builtin : kBuiltins) {
        if (!_programs.count(builtin.key) && !_failed.count(builtin.key))
            buildOnce(builtinSource(builtin));
    }
}

// The key must be in neither _programs nor _failed, which each caller checks first. emplace does
// not replace an existing entry, so a second build under the same key would never be stored or
// released.
GLProgram* GLProgramCache::buildOnce(const ProgramSource& source) {
    GLProgram* program = buildLinked(source);
    if (program)
        _programs.emplace(source.key, program);
    else
        _failed.insert(source.key);
    return program;
}

// A key without an entry is left alone, not built. If the new build fails, the entry stays with
// program name 0 and the key is not added to _failed, so lookups go on returning the same object.
void GLProgramCache::rebuild(const std::string& key, const ProgramSource& source) {
    auto found = _programs.find(key);
    if (found == _programs.end())
        return;
    // The old GL names must be forgotten before building, because after a lost context they no
    // longer refer to this program's objects.
    found->second->reset();
    buildProgram(found->second, source);
}

void GLProgramCache::reloadDefaultGLPrograms() {
    // A new context: what failed in the old one may build now.
    _failed.clear();
    for (const BuiltinProgram& builtin : kBuiltins)
        rebuild(builtin.key, builtinSource(builtin));
    for (const EffectProgram& effect : kEffects) {
        if (effect.appendType == 0)
            rebuild(effectKey(effect), effectSource(effect));
    }
}

void GLProgramCache::reloadDefaultGLProgramsRelativeToLights() {
    for (const BuiltinProgram& builtin : kBuiltins) {
        if (builtin.lights == Lights::NONE)
            continue;
        // For a program that failed earlier this does nothing, as it has no entry; erasing its key
        // below lets getGLProgram build it with the new counts.
        rebuild(builtin.key, builtinSource(builtin));
        // New sources: a failure of the old ones says nothing of them.
        _failed.erase(builtin.key);
    }
}

// The pointer is returned without a retain, so a caller that keeps it needs its own reference.
// Effect keys are not built here: they give null until checkEffectShaderExist has built them.
GLProgram* GLProgramCache::getGLProgram(const std::string& key) {
    auto found = _programs.find(key);
    if (found != _programs.end())
        return found->second;
    if (_failed.count(key))
        return nullptr;
    // A built-in program that failed in an earlier context is tried again at its first lookup.
    for (const BuiltinProgram& builtin : kBuiltins) {
        if (key == builtin.key)
            return buildOnce(builtinSource(builtin));
    }
    return nullptr;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key) {
    if (!program)
        return;
    // For a new key the operator creates a null slot, which is why the old program is tested
    // before its release. A program added under a key listed in _failed is still found, since
    // lookups try _programs first.
    GLProgram*& slot = _programs[key];
    if (slot == program)
        return;
    program->retain();
    if (slot)
        slot->release();
    slot = program;
}

// Reports nothing, so the caller follows with getGLProgram. Only single-bit keys from the table
// match: "effect_program_4_0" is built, while "effect_program_5_0" is ignored and not remembered
// as failed.
void GLProgramCache::checkEffectShaderExist(const std::string& key) {
    if (_programs.count(key) || _failed.count(key))
        return;
    for (const EffectProgram& effect : kEffects) {
        if (effectKey(effect) == key) {
            buildOnce(effectSource(effect));
            return;
        }
    }
}

void GLProgramCache::setPrecisionHeightShader() {
    // Only sets the flag; programs already built keep their old sources until
    // reloadDefaultGLPrograms runs.
    s_withoutLowPrecision = true;
}

// Compiles nothing and does not touch the shared cache. The texts reflect the light counts and
// precision flag at the time of the call, and both append types of each effect are included.
std::vector<GLProgramCache::ProgramSource> GLProgramCache::getProgramSources() {
    std::vector<ProgramSource> sources;
    for (const BuiltinProgram& builtin : kBuiltins)
        sources.push_back(builtinSource(builtin));
    for (const EffectProgram& effect : kEffects)
        sources.push_back(effectSource(effect));
    return sources;
}

} // namespace gx
