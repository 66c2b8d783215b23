/*
 * Exposes the sound engine singleton to scripts as a class with two class-level functions and a
 * set of object methods. An object method first obtains the current engine through a type check,
 * then reads its arguments, and finally makes one engine call. Templates over member pointers
 * cover the methods that share a signature: a path, a sound handle, a volume or nothing. A macro
 * builds the table entries from the function names, and the registration function creates the
 * class and fills it from that table.
 */
#include "scripting/LuaSimpleAudioEngine.h"

#include <lua.hpp>
#include <tolua++.h>

#include <string>

#include "audio/SimpleAudioEngine.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptValueConversions.h"

namespace gx {

namespace {

using gxsound::SimpleAudioEngine;

// The same text serves the type check, the pushed object and the registered class, so they have to
// agree.
const char* const kType = "gx.SimpleAudioEngine";

// The engine a method acts on. A script may keep the object of getInstance across
// "end", which destroys that instance, so the object at position 1 is only checked for its
// type and the calls go to the current instance.
SimpleAudioEngine* engineFor(lua_State* L, const char* bindingName) {
    // tolua needs a place for the details of a mismatch; they are not used, as the message is
    // built below.
    tolua_Error error;
    SimpleAudioEngine* engine =
        tolua_isusertype(L, 1, kType, 0, &error) ? SimpleAudioEngine::getInstance() : nullptr;
    // A wrong type and a missing instance end in the same message. lua_error does not return, so
    // callers can use the result without a null test.
    if (engine == nullptr) {
        lua_pushfstring(L, "invalid 'cobj' in function '%s'", bindingName);
        lua_error(L);
    }
    return engine;
}

// Optional arguments from position `first` on: each is read only when the script passed it.
bool readFlag(lua_State* L, int index, bool* out) {
    // An absent argument counts as success and leaves the caller's default in place. Index 3 with
    // a stack top of 2 is absent, for example.
    return lua_gettop(L) < index || luaval_to_boolean(L, index, out);
}

bool readFloat(lua_State* L, int index, float* out) {
    // Starts from the caller's default, so an absent argument writes the same value back. On a
    // failed conversion the function returns before the output is touched.
    double value = *out;
    if (lua_gettop(L) >= index && !luaval_to_number(L, index, &value))
        return false;
    *out = static_cast<float>(value);
    return true;
}

// The path is read from position 2, right after the object.
bool readPath(lua_State* L, std::string* out) {
    // A path that is neither a string nor a number is refused (nil would read as "").
    return lua_type(L, 2) != LUA_TNIL && luaval_to_std_string(L, 2, out);
}

// Raised when an argument was present but could not be converted.
int invalidArguments(lua_State* L, const char* bindingName) {
    return bindingArgumentError(L, bindingName, nullptr);
}

// Pushes the singleton under the class type, which is what engineFor later checks at position 1.
int getInstance(lua_State* L) {
    object_to_luaval(L, kType, SimpleAudioEngine::getInstance());
    return 1;
}

// Works on the class, so it needs no object and no stack access. Later method calls ask for the
// instance again instead of using a stored pointer.
int end(lua_State*) {
    SimpleAudioEngine::end();
    return 0;
}

// Methods that take a file path and answer nothing.
template <void (SimpleAudioEngine::*Operation)(const char*)> int withPath(lua_State* L, const char* binding) {
    // The engine is checked before the path, so a bad object is reported ahead of a bad argument.
    SimpleAudioEngine* engine = engineFor(L, binding);
    // Owns the characters that c_str() lends to the engine; they last until the call is over.
    std::string path;
    if (!readPath(L, &path))
        return invalidArguments(L, binding);
    (engine->*Operation)(path.c_str());
    return 0;
}

// The wrapper gives the template a plain lua_CFunction shape and the binding text for its errors.
int preloadBackgroundMusic(lua_State* L) {
    return withPath<&SimpleAudioEngine::preloadBackgroundMusic>(
        L, "lua_gx_SimpleAudioEngine_preloadBackgroundMusic");
}

int preloadEffect(lua_State* L) {
    return withPath<&SimpleAudioEngine::preloadEffect>(L, "lua_gx_SimpleAudioEngine_preloadEffect");
}

// Takes the path the effect was loaded from, not the handle that playEffect returns.
int unloadEffect(lua_State* L) {
    return withPath<&SimpleAudioEngine::unloadEffect>(L, "lua_gx_SimpleAudioEngine_unloadEffect");
}

int playBackgroundMusic(lua_State* L) {
    const char* const binding = "lua_gx_SimpleAudioEngine_playBackgroundMusic";
    SimpleAudioEngine* engine = engineFor(L, binding);
    std::string path;
    // Without a second argument the music plays once.
    bool loop = false;
    if (!readPath(L, &path) || !readFlag(L, 3, &loop))
        return invalidArguments(L, binding);
    engine->playBackgroundMusic(path.c_str(), loop);
    return 0;
}

int stopBackgroundMusic(lua_State* L) {
    const char* const binding = "lua_gx_SimpleAudioEngine_stopBackgroundMusic";
    SimpleAudioEngine* engine = engineFor(L, binding);
    // Without an argument the music data is not released.
    bool releaseData = false;
    if (!readFlag(L, 2, &releaseData))
        return invalidArguments(L, binding);
    engine->stopBackgroundMusic(releaseData);
    return 0;
}

// The optional arguments are positional: loop, pitch, pan, gain. To set the gain a script has to
// pass the three before it as well.
int playEffect(lua_State* L) {
    const char* const binding = "lua_gx_SimpleAudioEngine_playEffect";
    SimpleAudioEngine* engine = engineFor(L, binding);
    std::string path;
    bool loop = false;
    // These defaults reach the engine for arguments left out: pitch 1, pan 0 and gain 1.
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
    // Evaluation stops at the first argument that fails, and nothing is played then.
    if (!readPath(L, &path) || !readFlag(L, 3, &loop) || !readFloat(L, 4, &pitch) || !readFloat(L, 5, &pan) ||
        !readFloat(L, 6, &gain))
        return invalidArguments(L, binding);
    // The result goes to the script as a number; pauseEffect, resumeEffect and stopEffect take it
    // back as their handle.
    lua_pushnumber(L, engine->playEffect(path.c_str(), loop, pitch, pan, gain));
    return 1;
}

// Methods that take a sound handle.
template <void (SimpleAudioEngine::*Operation)(unsigned int)>
int withHandle(lua_State* L, const char* binding) {
    // As in withPath, the object is checked first and the argument after it.
    SimpleAudioEngine* engine = engineFor(L, binding);
    unsigned int handle = 0;
    if (!luaval_to_uint32(L, 2, &handle))
        return invalidArguments(L, binding);
    (engine->*Operation)(handle);
    return 0;
}

// Acts on the one sound named by the handle, while pauseAllEffects takes no handle.
int pauseEffect(lua_State* L) {
    return withHandle<&SimpleAudioEngine::pauseEffect>(L, "lua_gx_SimpleAudioEngine_pauseEffect");
}

int resumeEffect(lua_State* L) {
    return withHandle<&SimpleAudioEngine::resumeEffect>(L, "lua_gx_SimpleAudioEngine_resumeEffect");
}

int stopEffect(lua_State* L) {
    return withHandle<&SimpleAudioEngine::stopEffect>(L, "lua_gx_SimpleAudioEngine_stopEffect");
}

// Methods without arguments or result.
template <void (SimpleAudioEngine::*Operation)()> int plain(lua_State* L, const char* binding) {
    (engineFor(L, binding)->*Operation)();
    return 0;
}

// Goes through the template without arguments, where the engine check is the only thing that can
// raise an error.
int pauseBackgroundMusic(lua_State* L) {
    return plain<&SimpleAudioEngine::pauseBackgroundMusic>(L,
                                                           "lua_gx_SimpleAudioEngine_pauseBackgroundMusic");
}

int resumeBackgroundMusic(lua_State* L) {
    return plain<&SimpleAudioEngine::resumeBackgroundMusic>(L,
                                                            "lua_gx_SimpleAudioEngine_resumeBackgroundMusic");
}

int rewindBackgroundMusic(lua_State* L) {
    return plain<&SimpleAudioEngine::rewindBackgroundMusic>(L,
                                                            "lua_gx_SimpleAudioEngine_rewindBackgroundMusic");
}

int pauseAllEffects(lua_State* L) {
    return plain<&SimpleAudioEngine::pauseAllEffects>(L, "lua_gx_SimpleAudioEngine_pauseAllEffects");
}

int resumeAllEffects(lua_State* L) {
    return plain<&SimpleAudioEngine::resumeAllEffects>(L, "lua_gx_SimpleAudioEngine_resumeAllEffects");
}

int stopAllEffects(lua_State* L) {
    return plain<&SimpleAudioEngine::stopAllEffects>(L, "lua_gx_SimpleAudioEngine_stopAllEffects");
}

// The answer is pushed as a Lua boolean, so a script can test it directly.
int willPlayBackgroundMusic(lua_State* L) {
    lua_pushboolean(
        L, engineFor(L, "lua_gx_SimpleAudioEngine_willPlayBackgroundMusic")->willPlayBackgroundMusic());
    return 1;
}

int isBackgroundMusicPlaying(lua_State* L) {
    lua_pushboolean(
        L, engineFor(L, "lua_gx_SimpleAudioEngine_isBackgroundMusicPlaying")->isBackgroundMusicPlaying());
    return 1;
}

// The float volume widens to Lua's number type without loss.
int getBackgroundMusicVolume(lua_State* L) {
    lua_pushnumber(
        L, engineFor(L, "lua_gx_SimpleAudioEngine_getBackgroundMusicVolume")->getBackgroundMusicVolume());
    return 1;
}

int getEffectsVolume(lua_State* L) {
    lua_pushnumber(L, engineFor(L, "lua_gx_SimpleAudioEngine_getEffectsVolume")->getEffectsVolume());
    return 1;
}

// Methods that take a volume.
template <void (SimpleAudioEngine::*Operation)(float)> int withVolume(lua_State* L, const char* binding) {
    // The two volume setters accept exactly one argument, so the starting value of 0 is replaced
    // or the call raises an error.
    SimpleAudioEngine* engine = engineFor(L, binding);
    float volume = 0.0f;
    if (!readFloat(L, 2, &volume))
        return invalidArguments(L, binding);
    (engine->*Operation)(volume);
    return 0;
}

// The value is handed on as given; no range is enforced here.
int setBackgroundMusicVolume(lua_State* L) {
    return withVolume<&SimpleAudioEngine::setBackgroundMusicVolume>(
        L, "lua_gx_SimpleAudioEngine_setBackgroundMusicVolume");
}

int setEffectsVolume(lua_State* L) {
    return withVolume<&SimpleAudioEngine::setEffectsVolume>(L, "lua_gx_SimpleAudioEngine_setEffectsVolume");
}

// A method accepting from `least` to `most` arguments; the count text names the least, as
// the generated bindings do.
constexpr LuaFunction method(const char* name, lua_CFunction body, const char* binding, const char* script,
                             int least, int most) {
    // Builds the mask with bit n set for n arguments, not counting the object. For playEffect, 1
    // to 5 sets bits 1 to 5, which is 0b111110; for 0 to 0 it is 0b1.
    std::uint32_t accepted = 0;
    for (int n = least; n <= most; ++n)
        accepted |= std::uint32_t{1} << n;
    return LuaFunction(name, body).object("cobj", binding).counts(accepted, least, script, LuaCountText::N2);
}

// One name gives the script name, the C function above and both error texts. The function
// therefore has to be called exactly what scripts call it, and the binding text in its body has to
// match the one joined here.
#define GX_SIMPLE_AUDIO_METHOD(name, least, most)                                                            \
    method(#name, name, "lua_gx_SimpleAudioEngine_" #name, "gx.SimpleAudioEngine:" #name, least, most)

// The first two entries work on the class table; the macro entries expect an object at position 1.
// The numbers are the least and the most arguments after it.
const LuaFunction kFunctions[] = {
    LuaFunction("getInstance", getInstance)
        .onTable()
        .count(0, "gx.SimpleAudioEngine:getInstance", LuaCountText::N2),
    LuaFunction("end", end).onTable().count(0, "gx.SimpleAudioEngine:end", LuaCountText::N2),
    GX_SIMPLE_AUDIO_METHOD(preloadBackgroundMusic, 1, 1),
    GX_SIMPLE_AUDIO_METHOD(playBackgroundMusic, 1, 2),
    GX_SIMPLE_AUDIO_METHOD(stopBackgroundMusic, 0, 1),
    GX_SIMPLE_AUDIO_METHOD(pauseBackgroundMusic, 0, 0),
    GX_SIMPLE_AUDIO_METHOD(resumeBackgroundMusic, 0, 0),
    GX_SIMPLE_AUDIO_METHOD(rewindBackgroundMusic, 0, 0),
    GX_SIMPLE_AUDIO_METHOD(willPlayBackgroundMusic, 0, 0),
    GX_SIMPLE_AUDIO_METHOD(isBackgroundMusicPlaying, 0, 0),
    GX_SIMPLE_AUDIO_METHOD(getBackgroundMusicVolume, 0, 0),
    GX_SIMPLE_AUDIO_METHOD(setBackgroundMusicVolume, 1, 1),
    GX_SIMPLE_AUDIO_METHOD(getEffectsVolume, 0, 0),
    GX_SIMPLE_AUDIO_METHOD(setEffectsVolume, 1, 1),
    GX_SIMPLE_AUDIO_METHOD(playEffect, 1, 5),
    GX_SIMPLE_AUDIO_METHOD(pauseEffect, 1, 1),
    GX_SIMPLE_AUDIO_METHOD(pauseAllEffects, 0, 0),
    GX_SIMPLE_AUDIO_METHOD(resumeEffect, 1, 1),
    GX_SIMPLE_AUDIO_METHOD(resumeAllEffects, 0, 0),
    GX_SIMPLE_AUDIO_METHOD(stopEffect, 1, 1),
    GX_SIMPLE_AUDIO_METHOD(stopAllEffects, 0, 0),
    GX_SIMPLE_AUDIO_METHOD(preloadEffect, 1, 1),
    GX_SIMPLE_AUDIO_METHOD(unloadEffect, 1, 1),
};

#undef GX_SIMPLE_AUDIO_METHOD

} // namespace

// The tolua module functions work on the table at the top of the stack, so the global table is
// pushed first.
int registerSimpleAudioEngine(lua_State* L) {
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        // The type has to be known to tolua before the class is declared with it.
        tolua_usertype(L, kType);
        tolua_module(L, "gx", 0);
        tolua_beginmodule(L, "gx");
        // The empty text means no base class, and nullptr means no collector, so the class brings
        // no code for deleting the engine.
        tolua_cclass(L, "SimpleAudioEngine", kType, "", nullptr);
        tolua_beginmodule(L, "SimpleAudioEngine");
        // Index -1 is the class table that the second beginmodule left on top.
        LuaBinding::registerInTable(L, -1, kFunctions);
        // Each endmodule closes one beginmodule, the class first and then "gx".
        tolua_endmodule(L);
        tolua_endmodule(L);
    }
    // Removes the value of "_G" whether or not it was a table, which keeps the stack balanced on
    // both paths.
    lua_pop(L, 1);
    return 0;
}

} // namespace gx
