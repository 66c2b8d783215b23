#include "scripting/LuaSchedulerBindings.h"

#include <lua.hpp>

#include "scheduler/Scheduler.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptValueConversions.h"

namespace gx {

namespace {

// The scheduler at position 1; any other object raises the binding's invalid-self text.
Scheduler* schedulerSelf(lua_State* L, const char* binding) {
    return luaval_to_self<Scheduler>(L, "gx.Scheduler", "self", binding, true);
}

// The scheduler releases the handler when it removes the entry.
int scheduleScriptFunc(lua_State* L) {
    Scheduler* scheduler = schedulerSelf(L, "tolua_gx_Scheduler_scheduleScriptFunc");
    const int handler = ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2));
    const auto interval = static_cast<float>(lua_tonumber(L, 3));
    const bool paused = lua_toboolean(L, 4) != 0;
    const unsigned int entry =
        scheduler->scheduleScriptFunc(static_cast<unsigned int>(handler), interval, paused);
    lua_pushnumber(L, entry);
    return 1;
}

int unscheduleScriptEntry(lua_State* L) {
    Scheduler* scheduler = schedulerSelf(L, "tolua_gx_Scheduler_unscheduleScriptEntry");
    // A value that is no entry id (nil, negative, past an unsigned int) names none: entries
    // count from 1.
    unsigned int entry = 0;
    luaval_to_uint32(L, 2, &entry);
    scheduler->unscheduleScriptEntry(entry);
    return 0;
}

const LuaFunction kSchedulerFunctions[] = {
    LuaFunction("scheduleScriptFunc", scheduleScriptFunc)
        .object("self", "tolua_gx_Scheduler_scheduleScriptFunc", true)
        .count(3, "gx.Scheduler:scheduleScriptFunc"),
    LuaFunction("unscheduleScriptEntry", unscheduleScriptEntry)
        .object("self", "tolua_gx_Scheduler_unscheduleScriptEntry", true)
        .count(1, "gx.Scheduler:unscheduleScriptEntry"),
};

} // namespace

void LuaSchedulerBindings::registerFunctions(lua_State* L) {
    LuaBinding::registerInClass(L, "gx.Scheduler", kSchedulerFunctions);
}

} // namespace gx
