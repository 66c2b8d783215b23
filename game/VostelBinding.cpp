/*
 * Exposes the run controller to Lua as the table kel.Vostel. Apart from getInstance, the functions
 * forward to the one native instance, reading arguments from the Lua stack and returning the
 * number of results they pushed. Scripts call them with a colon, so the table sits at index 1 and
 * the script's own arguments start at index 2. registerModule must run for each new script state,
 * before scripts use the table.
 */
#include "game/VostelBinding.h"

#include <climits>
#include <string>
#include <vector>

#include <lua.hpp>

#include "game/Vostel.h"
#include "scripting/ArgumentCap.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaStack.h"
#include "scripting/ScriptFunctionHold.h"
#include "scripting/ScriptRefMaps.h"

namespace {

Vostel* vostel() {
    return Vostel::getInstance();
}

// The explicit length keeps zero bytes inside the text, and Lua copies the bytes, so the caller's
// temporary string may go right after the call.
void pushText(lua_State* L, const std::string& text) {
    lua_pushlstring(L, text.data(), text.size());
}

// Gives back the table it was called on, not a native object, so calls on the result reach the
// same functions.
int getInstance(lua_State* L) {
    lua_pushvalue(L, 1);
    return 1;
}

// Handlers of the old script state are dropped before this returns, while the new run starts later
// through the Director; the calling script still finishes in the old state.
int purgeGame(lua_State*) {
    vostel()->purgeGame();
    return 0;
}

int checkAppVersion(lua_State* L) {
    lua_pushboolean(L, vostel()->checkAppVersion());
    return 1;
}

// A value that is not a function takes handler id 0: the listener is replaced by one that
// calls nothing. The replaced listener lets go of its function.
int addEnterForeBackGroundEventListener(lua_State* L) {
    // Shared because std::function copies its callable, and dispatch calls a copy: a listener that
    // replaces or clears itself keeps its function until that call ends.
    auto hold = gx::ScriptFunctionHold::share(gx::ScriptRefMaps::referenceFunction(L, 2));
    vostel()->addEnterForeBackGroundEventListener([hold](bool foreground) {
        // With no stack from the hold, the event passes without a call. The 1 below matches the
        // single boolean pushed.
        if (gx::LuaStack* stack = hold->stack()) {
            stack->pushBoolean(foreground);
            stack->executeFunctionByHandler(hold->handler(), 1);
        }
    });
    return 0;
}

int clearEnterForeBackGroundEventListener(lua_State*) {
    vostel()->clearEnterForeBackGroundEventListener();
    return 0;
}

int dispatchEnterForeBackGroundEvent(lua_State* L) {
    // Lua truth applies: only nil and false mean background, so the number 0 counts as foreground.
    vostel()->dispatchEnterForeBackGroundEvent(lua_toboolean(L, 2) != 0);
    return 0;
}

int getUpdatePath(lua_State* L) {
    pushText(L, vostel()->getUpdatePath());
    return 1;
}

int getVersionFilePath(lua_State* L) {
    pushText(L, vostel()->getVersionFilePath());
    return 1;
}

int getAppVersion(lua_State* L) {
    pushText(L, vostel()->getAppVersion());
    return 1;
}

int getLuaDirectory(lua_State* L) {
    pushText(L, vostel()->getLuaDirectory());
    return 1;
}

int getScriptSourceKind(lua_State* L) {
    lua_pushinteger(L, vostel()->getScriptSourceKind());
    return 1;
}

int getNativeBuildNumber(lua_State* L) {
    lua_pushinteger(L, vostel()->getNativeBuildNumber());
    return 1;
}

int getStringLength(lua_State* L) {
    size_t length = 0;
    const char* text = luaL_checklstring(L, 2, &length);
    // Counts UTF-16 units, unlike Lua's # operator: a character outside the basic plane is 4 bytes
    // to # but 2 here.
    lua_pushinteger(L, vostel()->getStringLength(std::string(text, length)));
    return 1;
}

// The lines as a list of strings.
int getTextNewlineInfoByPixel(lua_State* L) {
    // The full int range is accepted, so negative values reach the native line breaking unchanged.
    const int startX =
        gx::checkIntArgument(L, "kel.Vostel:getTextNewlineInfoByPixel", 2, "startX", INT_MIN, INT_MAX);
    const int width =
        gx::checkIntArgument(L, "kel.Vostel:getTextNewlineInfoByPixel", 3, "width", INT_MIN, INT_MAX);
    size_t textLength = 0;
    const char* text = luaL_checklstring(L, 4, &textLength);
    size_t fontLength = 0;
    const char* font = luaL_checklstring(L, 5, &fontLength);
    const float size = static_cast<float>(luaL_checknumber(L, 6));
    // Every argument has been checked by now, so a bad one raises its script error before any
    // breaking starts.
    const std::vector<std::string> lines = vostel()->getTextNewlineInfoByPixel(
        startX, width, std::string(text, textLength), std::string(font, fontLength), size);
    // No lines gives an empty table, not nil.
    lua_createtable(L, static_cast<int>(lines.size()), 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        pushText(L, lines[i]);
        // Lua lists start at 1, so lines[0] lands at index 1. The call pops the text, leaving the
        // table on top for the next round.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

int startRMINetwork(lua_State* L) {
    lua_pushboolean(L, vostel()->startRMINetwork());
    return 1;
}

int stopRMINetwork(lua_State*) {
    // Ends only the poll; the server stays started, so a later startRMINetwork just schedules a
    // new poll.
    vostel()->stopRMINetwork();
    return 0;
}

using gx::LuaCountText;
using gx::LuaFunction;

// Counts leave out the table itself: getTextNewlineInfoByPixel has 5 and reads indexes 2 to 6.
// Keep a count in step with the indexes its function reads.
const LuaFunction kFunctions[] = {
    LuaFunction("getInstance", getInstance).onTable().count(0, "kel.Vostel:getInstance"),
    LuaFunction("purgeGame", purgeGame).onTable().count(0, "kel.Vostel:purgeGame"),
    LuaFunction("checkAppVersion", checkAppVersion).onTable().count(0, "kel.Vostel:checkAppVersion"),
    LuaFunction("addEnterForeBackGroundEventListener", addEnterForeBackGroundEventListener)
        .onTable()
        .count(1, "kel.Vostel:addEnterForeBackGroundEventListener"),
    LuaFunction("clearEnterForeBackGroundEventListener", clearEnterForeBackGroundEventListener)
        .onTable()
        .count(0, "kel.Vostel:clearEnterForeBackGroundEventListener"),
    LuaFunction("dispatchEnterForeBackGroundEvent", dispatchEnterForeBackGroundEvent)
        .onTable()
        .count(1, "kel.Vostel:dispatchEnterForeBackGroundEvent"),
    LuaFunction("getUpdatePath", getUpdatePath).onTable().count(0, "kel.Vostel:getUpdatePath"),
    LuaFunction("getVersionFilePath", getVersionFilePath).onTable().count(0, "kel.Vostel:getVersionFilePath"),
    LuaFunction("getAppVersion", getAppVersion).onTable().count(0, "kel.Vostel:getAppVersion"),
    LuaFunction("getLuaDirectory", getLuaDirectory).onTable().count(0, "kel.Vostel:getLuaDirectory"),
    LuaFunction("getScriptSourceKind", getScriptSourceKind)
        .onTable()
        .count(0, "kel.Vostel:getScriptSourceKind"),
    LuaFunction("getNativeBuildNumber", getNativeBuildNumber)
        .onTable()
        .count(0, "kel.Vostel:getNativeBuildNumber"),
    LuaFunction("getStringLength", getStringLength).onTable().count(1, "kel.Vostel:getStringLength"),
    LuaFunction("getTextNewlineInfoByPixel", getTextNewlineInfoByPixel)
        .onTable()
        .count(5, "kel.Vostel:getTextNewlineInfoByPixel"),
    LuaFunction("startRMINetwork", startRMINetwork).onTable().count(0, "kel.Vostel:startRMINetwork"),
    LuaFunction("stopRMINetwork", stopRMINetwork).onTable().count(0, "kel.Vostel:stopRMINetwork"),
};

} // namespace

void VostelBinding::registerModule(lua_State* L) {
    lua_getglobal(L, "kel");
    // An existing "kel" table is reused so that entries put there by other modules survive. The
    // new one is pushed twice because lua_setglobal pops a copy.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, "kel");
    }
    lua_newtable(L);
    // The absolute index from lua_gettop stays valid however much is pushed during registration,
    // where -1 would shift.
    gx::LuaBinding::registerInTable(L, lua_gettop(L), kFunctions);
    // Pops the new table, leaving "kel" for the last pop, so the stack ends as it began.
    lua_setfield(L, -2, "Vostel");
    lua_pop(L, 1);
}
