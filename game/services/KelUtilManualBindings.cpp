/*
 * Supplies the script functions that need hand-written argument handling: HTTP requests with
 * optional arguments and callbacks, digests and ciphers on byte strings, and listener
 * registration. Script functions are turned into integer handler ids, which must end up with
 * exactly one owner. Requests and the digest task take the id and it is released here if they
 * refuse it, while most listeners wrap it in a shared ScriptFunctionHold that lives as long as the
 * listener. The tables near the end state the accepted argument counts, and
 * registerKelUtilManualBindings installs them.
 */
#include "game/services/KelUtilManualBindings.h"

#include <algorithm>
#include <string>
#include <vector>

#include <lua.hpp>
#include <tolua++.h>

#include "2d/Sprite.h"
#include "base/Utils.h"
#include "io/ResourceManager.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"
#include "scripting/ScriptFunctionHold.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptValueConversions.h"
#include "game/astar/AStarBindings.h"
#include "game/services/FormText.h"
#include "game/services/KelDeviceStatusListener.h"
#include "game/services/KelNetworkUtil.h"
#include "game/services/LegacyScriptCipher.h"
#include "game/services/MD5Task.h"
#include "game/services/TamEngineUtil.h"
#include "game/services/TamHttpClient.h"
#include "game/services/TamHttpServer.h"

namespace {

using gx::LuaCountText;
using gx::LuaFunction;

// Argument readers that leave the default when the call ends before the argument.
struct Arguments {
    lua_State* L;
    // Includes the class table at index 1, so it can be compared directly with stack indexes.
    int count; // values on the stack
    const char* binding;
    // Stays false after the first failed conversion, and the remaining readers then do nothing.
    // The caller can therefore list all its reads and test once at the end.
    bool ok = true;

    // Only arguments past the end of the call keep their default. A nil written inside the
    // argument list still lies within the count and goes to the converter.
    void text(int index, std::string& out) {
        if (ok && index <= count)
            ok = gx::luaval_to_std_string(L, index, &out, binding);
    }
    void flag(int index, bool& out) {
        if (ok && index <= count)
            ok = gx::luaval_to_boolean(L, index, &out, binding);
    }
    void number(int index, int& out) {
        if (ok && index <= count)
            ok = gx::luaval_to_int32(L, index, &out, binding);
    }
};

// A script function becomes a handler id; anything else gives 0.
int handlerAt(lua_State* L, int index) {
    return lua_isfunction(L, index) ? gx::ScriptRefMaps::referenceFunction(L, index) : 0;
}

// The listeners that a setter replaces hold their function: the one replaced lets go of it
// (the device listener lives for the whole process, a sprite may take a new one every frame).
// Calls it with the number, or with nothing.
void callWithNumber(const gx::ScriptFunctionHold& hold, const int* number) {
    // Without a script stack there is nothing to call into, and the event is dropped quietly.
    gx::LuaStack* stack = hold.stack();
    if (stack == nullptr)
        return;
    // The argument has to be on the stack before the call, and the count given to the call must
    // match what was pushed: 1 with a number, 0 without.
    if (number != nullptr)
        stack->pushInt(*number);
    stack->executeFunctionByHandler(hold.handler(), number != nullptr ? 1 : 0);
}

// Drops references that nobody took over. Handler 0 means no function was given and is skipped, so
// callers can pass their ids unfiltered.
void releaseHandlers(std::initializer_list<int> handlers) {
    if (!gx::LuaEngine::hasInstance())
        return;
    for (const int handler : handlers)
        if (handler != 0)
            gx::LuaEngine::getInstance()->removeScriptHandler(handler);
}

// Finishes a request binding. A null client means that the request was not taken, so the
// references made for it are released here; with a client they belong to the request and must not
// be touched. Either way one result is reported to Lua.
int pushClient(lua_State* L, TamHttpClient* client, std::initializer_list<int> handlers) {
    if (client == nullptr)
        releaseHandlers(handlers);
    gx::object_to_luaval(L, "TamHttpClient", client);
    return 1;
}

// The class table is at index 1, so the url is at 2, the body at 3 and the callback at 4. With
// just those three arguments the count is 4, and the reads from index 5 on leave inflate true, the
// timeouts at 30 and 60, and immediate false.
int lua_kel_util_TamHttpClient_post(lua_State* L) {
    Arguments args{L, lua_gettop(L), "lua_kel_util_TamHttpClient_post"};
    std::string url;
    std::string body;
    bool inflate = true;
    int connectTimeout = 30;
    int readTimeout = 60;
    bool immediate = false;
    args.text(2, url);
    args.text(3, body);
    args.flag(5, inflate);
    args.number(6, connectTimeout);
    args.number(7, readTimeout);
    args.flag(8, immediate);
    if (!args.ok)
        return 0;
    const int handler = handlerAt(L, 4);
    return pushClient(
        L, TamHttpClient::post(url, body, handler, inflate, connectTimeout, readTimeout, immediate),
        {handler});
}

// Has no body, so the callback and the options sit one index lower than in post.
int lua_kel_util_TamHttpClient_get(lua_State* L) {
    Arguments args{L, lua_gettop(L), "lua_kel_util_TamHttpClient_get"};
    std::string url;
    bool inflate = true;
    int connectTimeout = 30;
    int readTimeout = 60;
    bool immediate = false;
    args.text(2, url);
    args.flag(4, inflate);
    args.number(5, connectTimeout);
    args.number(6, readTimeout);
    args.flag(7, immediate);
    if (!args.ok)
        return 0;
    const int handler = handlerAt(L, 3);
    return pushClient(L, TamHttpClient::get(url, handler, inflate, connectTimeout, readTimeout, immediate),
                      {handler});
}

// Here the two functions come first, at indexes 2 and 3, and the texts follow at 4 and 5.
int lua_kel_util_TamHttpClient_postFile(lua_State* L) {
    Arguments args{L, lua_gettop(L), "lua_kel_util_TamHttpClient_postFile"};
    std::string url;
    std::string path;
    bool inflate = true;
    int connectTimeout = 30;
    int readTimeout = 60;
    args.text(4, url);
    args.text(5, path);
    args.flag(6, inflate);
    args.number(7, connectTimeout);
    args.number(8, readTimeout);
    if (!args.ok)
        return 0;
    // The second function is taken and not kept.
    const int handler = handlerAt(L, 2);
    // The 0 fills the second handler's place, so only the first id needs releasing on failure.
    return pushClient(L, TamHttpClient::postFile(handler, 0, url, path, inflate, connectTimeout, readTimeout),
                      {handler});
}

// Uses the layout of postFile, with functions first; the value at index 3 is not read. The
// shortest accepted call has four arguments and ends at index 5, the file name, so the folder then
// stays empty.
int lua_kel_util_TamHttpClient_getToFolder(lua_State* L) {
    Arguments args{L, lua_gettop(L), "lua_kel_util_TamHttpClient_getToFolder"};
    std::string url;
    std::string fileName;
    std::string folder;
    int connectTimeout = 30;
    int readTimeout = 60;
    args.text(4, url);
    args.text(5, fileName);
    args.text(6, folder);
    args.number(7, connectTimeout);
    args.number(8, readTimeout);
    if (!args.ok)
        return 0;
    const int handler = handlerAt(L, 2);
    return pushClient(
        L, TamHttpClient::getToFolder(handler, 0, url, fileName, folder, connectTimeout, readTimeout),
        {handler});
}

// The shortest accepted call has five arguments and ends at index 6, the progress function.
// Everything from the unzip flag on may be left out and keeps the value set below.
int lua_kel_util_TamHttpClient_download(lua_State* L) {
    Arguments args{L, lua_gettop(L), "lua_kel_util_TamHttpClient_download"};
    std::string url;
    std::string folder;
    std::string fileName;
    bool unzip = true;
    int extraA = 60;
    int extraB = 0;
    int slotCount = 1;
    std::string md5;
    bool keepPartial = false;
    args.text(2, url);
    args.text(3, folder);
    args.text(4, fileName);
    args.flag(7, unzip);
    args.number(8, extraA);
    args.number(9, extraB);
    args.number(10, slotCount);
    args.text(11, md5);
    args.flag(12, keepPartial);
    if (!args.ok)
        return 0;
    const int handler = handlerAt(L, 5);
    const int progressHandler = handlerAt(L, 6);
    // Both ids are listed for release, since a refused download has taken over neither of them.
    return pushClient(L,
                      TamHttpClient::download(url, folder, fileName, handler, progressHandler, unzip, extraA,
                                              extraB, slotCount, md5, keepPartial),
                      {handler, progressHandler});
}

// A nil text is the empty text; numbers read as their text.
std::string textAt(lua_State* L, int index) {
    // The type is tested first, so tables, booleans and other kinds also give the empty text. Lua
    // turns a number into a string in place when asked for its text, so the stack slot itself
    // changes. The explicit length keeps zero bytes inside the text.
    size_t length = 0;
    const char* text = lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER
                           ? lua_tolstring(L, index, &length)
                           : nullptr;
    return text != nullptr ? std::string(text, length) : std::string();
}

// Pushes by length, not up to a zero byte, which cipher results depend on.
void pushText(lua_State* L, const std::string& text) {
    lua_pushlstring(L, text.data(), text.size());
}

int millisecondNow(lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(gx::utils::getTimeInMilliseconds()));
    return 1;
}

// Hashes the first bytes of a text, as many as the second argument says. For a text of 5 bytes, a
// count of 3 gives 3, a count of 10 is cut to 5, and -1 gives 0.
int tamMD5(lua_State* L) {
    // Clamped in floating point: a count past the text (or NaN, or past a long long) converts
    // to none.
    const double count = lua_tonumber(L, 2);
    const std::string text = textAt(L, 1);
    // Every comparison with NaN is false, so NaN takes the 0.0 branch. The minimum is taken before
    // the cast because converting a double that does not fit the integer type is undefined.
    const double length = count >= 0 ? std::min(count, static_cast<double>(text.size())) : 0.0;
    pushText(L, MD5Task::textMD5(text, static_cast<long long>(length)));
    return 1;
}

// Returns two values, the digest and then the path it was asked for.
int tamFileMD5(lua_State* L) {
    const std::string path = textAt(L, 1);
    pushText(L, MD5Task::fileMD5(path));
    pushText(L, path);
    return 2;
}

// Encrypting returns the cipher bytes; decrypting the text up to the padding.
int cipherResults(lua_State* L, const std::string& result, const std::string& text, const std::string& key) {
    pushText(L, result);
    pushText(L, text);
    pushText(L, key);
    return 3;
}

// A missing or nil flag means encrypt; only an explicit false decrypts. In Lua the number 0 counts
// as true, so passing 0 encrypts too.
bool encryptFlag(lua_State* L, int index) {
    return lua_isnoneornil(L, index) || lua_toboolean(L, index) != 0;
}

// Works on raw bytes in both directions, whereas tamAesEncrypt2 exchanges the cipher as form text.
// Output of one is therefore not valid input for the other.
int tamAesEncrypt(lua_State* L) {
    const std::string text = textAt(L, 1);
    const std::string key = textAt(L, 2);
    const std::string result =
        encryptFlag(L, 3) ? LegacyScriptCipher::encrypt(text, key) : LegacyScriptCipher::decrypt(text, key);
    return cipherResults(L, result, text, key);
}

// The cipher bytes go without their trailing zero bytes, as the server reads them; the
// decipher completes the last block with zero bytes again.
int tamAesEncrypt2(lua_State* L) {
    const std::string text = textAt(L, 1);
    const std::string key = textAt(L, 2);
    std::string result;
    if (encryptFlag(L, 3)) {
        std::string cipher = LegacyScriptCipher::encrypt(text, key);
        // For the bytes 41 00 7F 00 00 the last nonzero byte is at 2, so erasing starts at 3 and
        // the inner zero stays. If there is no nonzero byte, npos + 1 wraps to 0 and the whole
        // text is erased.
        cipher.erase(cipher.find_last_not_of('\0') + 1);
        // Encoding comes after the trimming, since the zero bytes can no longer be found at the
        // end as such once the text is encoded.
        result = FormText::encode(cipher);
    } else {
        // Undoes the steps in reverse order: the form text becomes bytes again before it is
        // deciphered.
        result = LegacyScriptCipher::decrypt(FormText::decode(text), key);
    }
    return cipherResults(L, result, text, key);
}

// Starts hashing a list of files, given as a table of paths at index 2 and a callback at index 3.
// A call with other types, or with no usable path, returns without starting anything and without
// calling back.
int lua_kel_util_MD5Task_fileMD5Asyn(lua_State* L) {
    auto* task = gx::luaval_to_self<MD5Task>(L, "MD5Task", "lua_kel_util_MD5Task_fileMD5Asyn");
    if (!lua_istable(L, 2) || !lua_isfunction(L, 3))
        return 0;
    // The names up to the first entry that is not one.
    std::vector<std::string> paths;
    // Lua lists start at 1. The table { "a", "b", 7, "c" } gives the paths a and b: the 7 ends the
    // list, and c is never reached.
    for (int i = 1;; ++i) {
        lua_rawgeti(L, 2, i);
        // Stricter than textAt, which would accept a number as text. The nil after the last entry
        // also fails this test and ends the loop.
        const bool isName = lua_type(L, -1) == LUA_TSTRING;
        if (isName)
            paths.push_back(textAt(L, -1));
        // Each rawgeti pushes one value, so it is popped on the last round too; the path was
        // copied before this.
        lua_pop(L, 1);
        if (!isName)
            break;
    }
    // Checked before the callback is referenced, so there is nothing to release on this way out.
    if (paths.empty())
        return 0;
    const int handler = gx::ScriptRefMaps::referenceFunction(L, 3);
    // When the task declines the job, the reference is still ours to release; otherwise it has
    // passed to the task.
    if (!task->fileMD5Asyn(paths, handler))
        releaseHandlers({handler});
    return 0;
}

int lua_kel_util_ResourceManager_addDownloadResEventHandler(lua_State* L) {
    auto* resources = gx::luaval_to_self<gx::ResourceManager>(
        L, "gx.ResourceManager", "lua_kel_util_ResourceManager_addDownloadResEventHandler");
    // The handler replaced lets go of its function.
    auto hold = gx::ScriptFunctionHold::share(handlerAt(L, 2));
    // The lambda keeps the hold by value, so the script function stays referenced as long as some
    // copy of the listener exists.
    resources->addDownloadResEventHandler([hold](const std::string& name) {
        if (gx::LuaStack* stack = hold->stack()) {
            // The length goes along with the name, so the push does not depend on a terminating
            // zero.
            stack->pushString(name.c_str(), static_cast<int>(name.size()));
            stack->executeFunctionByHandler(hold->handler(), 1);
        }
    });
    return 0;
}

int lua_kel_util_Sprite_registerUpdateEndHandle(lua_State* L) {
    auto* sprite =
        gx::luaval_to_self<gx::Sprite>(L, "gx.Sprite", "lua_kel_util_Sprite_registerUpdateEndHandle");
    // Released when replaced or when the sprite goes.
    auto hold = gx::ScriptFunctionHold::share(handlerAt(L, 2));
    // The function is called without arguments; the script is not told which sprite was updated.
    sprite->registerUpdateEndHandle([hold] { callWithNumber(*hold, nullptr); });
    return 0;
}

int lua_kel_util_TamEngineUtil_registerInvokeInfoHandler(lua_State* L) {
    auto* util = gx::luaval_to_self<TamEngineUtil>(L, "TamEngineUtil",
                                                   "lua_kel_util_TamEngineUtil_registerInvokeInfoHandler");
    // Hands over the bare id without a hold, so releasing it is not done by this binding. A value
    // that is not a function arrives as 0.
    util->registerInvokeInfoHandler(handlerAt(L, 2));
    return 0;
}

int lua_kel_util_TamHttpServer_registerRequestScript(lua_State* L) {
    auto* server = gx::luaval_to_self<TamHttpServer>(L, "TamHttpServer",
                                                     "lua_kel_util_TamHttpServer_registerRequestScript");
    // Returning here leaves the request script registered earlier in place, so nil does not clear
    // it.
    if (!lua_isfunction(L, 2))
        return 0;
    server->registerRequestScript(gx::ScriptRefMaps::referenceFunction(L, 2));
    return 0;
}

// Only sets the listener; changes are watched once startMonitoring has been called.
int lua_kel_util_KelNetworkUtil_addNetworkStatusEventListener(lua_State* L) {
    auto* network = gx::luaval_to_self<KelNetworkUtil>(
        L, "KelNetworkUtil", "lua_kel_util_KelNetworkUtil_addNetworkStatusEventListener");
    // The network object lives for the whole process: the listener replaced lets go of its
    // function.
    auto hold = gx::ScriptFunctionHold::share(handlerAt(L, 2));
    // KelNetworkUtil calls the listener through a copy, which shares this hold. A script that
    // replaces its listener from inside the callback therefore does not release the function while
    // it is running.
    network->addNetworkStatusEventListener([hold](int status) { callWithNumber(*hold, &status); });
    return 0;
}

KelDeviceStatusListener* deviceStatusSelf(lua_State* L, const char* binding) {
    return gx::luaval_to_self<KelDeviceStatusListener>(L, "KelDeviceStatusListener", binding);
}

// Passes the orientation number on to the script unchanged.
int lua_kel_util_KelDeviceStatusListener_addScreenOrientationEventListener(lua_State* L) {
    KelDeviceStatusListener* listener =
        deviceStatusSelf(L, "lua_kel_util_KelDeviceStatusListener_addScreenOrientationEventListener");
    // A value that is not a function still replaces the previous listener, with a hold on handler
    // 0.
    auto hold = gx::ScriptFunctionHold::share(handlerAt(L, 2));
    listener->addScreenOrientationEventListener(
        [hold](int orientation) { callWithNumber(*hold, &orientation); });
    return 0;
}

int lua_kel_util_KelDeviceStatusListener_addReceiveMemoryWarningEventListener(lua_State* L) {
    KelDeviceStatusListener* listener =
        deviceStatusSelf(L, "lua_kel_util_KelDeviceStatusListener_addReceiveMemoryWarningEventListener");
    auto hold = gx::ScriptFunctionHold::share(handlerAt(L, 2));
    // The warning carries no value, so the null pointer makes the call go out without arguments.
    listener->addReceiveMemoryWarningEventListener([hold] { callWithNumber(*hold, nullptr); });
    return 0;
}

int lua_kel_util_KelDeviceStatusListener_addLifecycleEventListener(lua_State* L) {
    KelDeviceStatusListener* listener =
        deviceStatusSelf(L, "lua_kel_util_KelDeviceStatusListener_addLifecycleEventListener");
    auto hold = gx::ScriptFunctionHold::share(handlerAt(L, 2));
    listener->addLifecycleEventListener([hold](int lifecycle) { callWithNumber(*hold, &lifecycle); });
    return 0;
}

// Accepted counts of arguments after the class table: from `low` to `high`.
constexpr std::uint32_t range(int low, int high) {
    // Builds a mask in which bit n stands for n arguments. For range(3, 7) the first part is 255
    // and the second removes 7, leaving 248, which is bits 3 to 7. The high end must stay below
    // 31, as shifting a 32-bit value by 32 is undefined.
    return ((std::uint32_t{1} << (high + 1)) - 1) & ~((std::uint32_t{1} << low) - 1);
}

// These are called on the class table, which takes index 1 and is not counted. The upper bound of
// 7 for post thus matches its last read at index 8. Adding an optional argument means raising the
// bound here along with the read in the binding.
const LuaFunction kRequests[] = {
    LuaFunction("post", lua_kel_util_TamHttpClient_post)
        .onTable()
        .counts(range(3, 7), 3, "TamHttpClient:post", LuaCountText::Silent),
    LuaFunction("get", lua_kel_util_TamHttpClient_get)
        .onTable()
        .counts(range(2, 6), 2, "TamHttpClient:get", LuaCountText::Silent),
    LuaFunction("postFile", lua_kel_util_TamHttpClient_postFile)
        .onTable()
        .counts(range(4, 7), 4, "TamHttpClient:postFile", LuaCountText::Silent),
    LuaFunction("getToFolder", lua_kel_util_TamHttpClient_getToFolder)
        .onTable()
        .counts(range(4, 7), 4, "TamHttpClient:getToFolder", LuaCountText::Silent),
    LuaFunction("download", lua_kel_util_TamHttpClient_download)
        .onTable()
        .counts(range(5, 11), 5, "TamHttpClient:download", LuaCountText::Silent),
};

// Plain functions have no class table in front, so their arguments start at index 1. TamAesEncrypt
// requires its flag, while TamAesEncrypt2 also accepts two arguments, and encryptFlag then chooses
// encryption.
const LuaFunction kGlobals[] = {
    LuaFunction("millisecondNow", millisecondNow).count(0, "millisecondNow", LuaCountText::Silent),
    LuaFunction("TamMD5", tamMD5).count(2, "TamMD5", LuaCountText::Silent),
    LuaFunction("TamAesEncrypt", tamAesEncrypt).count(3, "TamAesEncrypt", LuaCountText::Silent),
    LuaFunction("TamAesEncrypt2", tamAesEncrypt2)
        .counts(range(2, 3), 3, "TamAesEncrypt2", LuaCountText::Silent),
    LuaFunction("TamFileMD5", tamFileMD5).count(1, "TamFileMD5", LuaCountText::Silent),
};

// The two arguments are the table of paths and the callback.
const LuaFunction kMD5Task[] = {
    LuaFunction("fileMD5Asyn", lua_kel_util_MD5Task_fileMD5Asyn)
        .object("cobj", "lua_kel_util_MD5Task_fileMD5Asyn")
        .count(2, "MD5Task:fileMD5Asyn", LuaCountText::Silent),
};

const LuaFunction kResourceManager[] = {
    LuaFunction("addDownloadResEventHandler", lua_kel_util_ResourceManager_addDownloadResEventHandler)
        .object("cobj", "lua_kel_util_ResourceManager_addDownloadResEventHandler")
        .count(1, "ResourceManager:addDownloadResEventHandler", LuaCountText::Silent),
};

const LuaFunction kSprite[] = {
    LuaFunction("registerUpdateEndHandle", lua_kel_util_Sprite_registerUpdateEndHandle)
        .object("cobj", "lua_kel_util_Sprite_registerUpdateEndHandle")
        .count(1, "Sprite:registerUpdateEndHandle", LuaCountText::Silent),
};

const LuaFunction kTamEngineUtil[] = {
    LuaFunction("registerInvokeInfoHandler", lua_kel_util_TamEngineUtil_registerInvokeInfoHandler)
        .object("cobj", "lua_kel_util_TamEngineUtil_registerInvokeInfoHandler")
        .count(1, "TamEngineUtil:registerInvokeInfoHandler", LuaCountText::Silent),
};

const LuaFunction kTamHttpServer[] = {
    LuaFunction("registerRequestScript", lua_kel_util_TamHttpServer_registerRequestScript)
        .object("cobj", "lua_kel_util_TamHttpServer_registerRequestScript")
        .count(1, "TamHttpServer:registerRequestScript", LuaCountText::Silent),
};

const LuaFunction kKelNetworkUtil[] = {
    LuaFunction("addNetworkStatusEventListener", lua_kel_util_KelNetworkUtil_addNetworkStatusEventListener)
        .object("cobj", "lua_kel_util_KelNetworkUtil_addNetworkStatusEventListener")
        .count(1, "KelNetworkUtil:addNetworkStatusEventListener", LuaCountText::N3),
};

// All three take a single function, but what it later receives differs: a number for orientation
// and lifecycle, nothing for the memory warning.
const LuaFunction kKelDeviceStatusListener[] = {
    LuaFunction("addScreenOrientationEventListener",
                lua_kel_util_KelDeviceStatusListener_addScreenOrientationEventListener)
        .object("cobj", "lua_kel_util_KelDeviceStatusListener_addScreenOrientationEventListener")
        .count(1, "KelDeviceStatusListener:addScreenOrientationEventListener", LuaCountText::Silent),
    LuaFunction("addReceiveMemoryWarningEventListener",
                lua_kel_util_KelDeviceStatusListener_addReceiveMemoryWarningEventListener)
        .object("cobj", "lua_kel_util_KelDeviceStatusListener_addReceiveMemoryWarningEventListener")
        .count(1, "KelDeviceStatusListener:addReceiveMemoryWarningEventListener", LuaCountText::Silent),
    LuaFunction("addLifecycleEventListener", lua_kel_util_KelDeviceStatusListener_addLifecycleEventListener)
        .object("cobj", "lua_kel_util_KelDeviceStatusListener_addLifecycleEventListener")
        .count(1, "KelDeviceStatusListener:addLifecycleEventListener", LuaCountText::Silent),
};

} // namespace

// Extends class tables that must already be there, so it belongs after the step that creates them;
// the globals do not depend on a class.
void registerKelUtilManualBindings(lua_State* L) {
    gx::LuaBinding::registerInClass(L, "TamHttpClient", kRequests);
    gx::LuaBinding::registerGlobals(L, kGlobals);
    gx::LuaBinding::registerInClass(L, "gx.ResourceManager", kResourceManager);
    gx::LuaBinding::registerInClass(L, "MD5Task", kMD5Task);
    gx::LuaBinding::registerInClass(L, "gx.Sprite", kSprite);
    gx::LuaBinding::registerInClass(L, "KelNetworkUtil", kKelNetworkUtil);
    gx::LuaBinding::registerInClass(L, "KelDeviceStatusListener", kKelDeviceStatusListener);
    registerAStarManualBindings(L);
    gx::LuaBinding::registerInClass(L, "TamEngineUtil", kTamEngineUtil);
    gx::LuaBinding::registerInClass(L, "TamHttpServer", kTamHttpServer);
    // Leaves an empty stack behind, so the caller must not keep values on it across this call.
    lua_settop(L, 0);
}
