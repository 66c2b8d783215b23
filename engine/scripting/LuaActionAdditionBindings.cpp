/*
 * Adds one hand-written function to each of three action classes that scripts already have. Two
 * work on an existing camera action; the third builds a float ramp around a script function. That
 * function is held in a shared hold captured by the step callback, which looks up the Lua stack
 * again at each step, so the ramp can outlive the call that made it.
 */
#include "scripting/LuaActionAdditionBindings.h"

#include <lua.hpp>

#include "actions/ActionCamera.h"
#include "actions/ActionFloat.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaStack.h"
#include "scripting/ScriptFunctionHold.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptValueConversions.h"

namespace gx {

namespace {

int actionCameraReverse(lua_State* L) {
    auto* action = luaval_to_self<ActionCamera>(L, "gx.ActionCamera", "lua_gx_ActionCamera_reverse");
    object_to_luaval(L, "gx.ActionCamera", action->reverse());
    return 1;
}

// (radius, zenith, azimuth): the three are read, then replaced by the camera's own.
int sphericalRadius(lua_State* L) {
    auto* camera = luaval_to_self<OrbitCamera>(L, "gx.OrbitCamera", "lua_gx_OrbitCamera_sphericalRadius");
    double values[3] = {};
    // Slot 1 is the camera, so radius, zenith and azimuth are in slots 2, 3 and 4. A value that is
    // not a number ends the call with no results and the camera is not asked.
    for (int i = 0; i < 3; ++i)
        if (!luaval_to_number(L, i + 2, &values[i], "gx.OrbitCamera:sphericalRadius"))
            return 0;
    float radius = static_cast<float>(values[0]);
    float zenith = static_cast<float>(values[1]);
    float azimuth = static_cast<float>(values[2]);
    camera->sphericalRadius(&radius, &zenith, &azimuth);
    lua_pushnumber(L, radius);
    lua_pushnumber(L, zenith);
    lua_pushnumber(L, azimuth);
    return 3;
}

// (duration, from, to, function): the function gets the value of every step. Copies and
// reverses of the action call it too; it is let go of when the last of them goes.
int actionFloatCreate(lua_State* L) {
    double numbers[3] = {};
    for (int i = 0; i < 3; ++i)
        if (!luaval_to_number(L, i + 2, &numbers[i], "gx.ActionFloat:create"))
            return luaL_error(L, "invalid arguments in function 'tolua_gx_ActionFloat_create'");
    // The function is referenced after the three numbers have been read, so a refused number
    // leaves no reference to let go of. It sits in slot 5, after the class table and the numbers.
    auto hold = ScriptFunctionHold::share(ScriptRefMaps::referenceFunction(L, 5));
    auto step = [hold](float value) {
        LuaStack* stack = hold->stack();
        // With no stack to call on, the step is skipped and the action itself carries on.
        if (stack == nullptr)
            return;
        stack->pushFloat(value);
        stack->executeFunctionByHandler(hold->handler(), 1);
        // Clears what the function returned; a ramp steps many times and the results would
        // otherwise pile up.
        stack->clean();
    };
    ActionFloat* action = ActionFloat::create(static_cast<float>(numbers[0]), static_cast<float>(numbers[1]),
                                              static_cast<float>(numbers[2]), step);
    object_to_luaval(L, "gx.ActionFloat", action);
    return 1;
}

const LuaFunction kActionCameraFunctions[] = {
    LuaFunction("reverse", actionCameraReverse)
        .object("cobj", "lua_gx_ActionCamera_reverse")
        .count(0, "gx.ActionCamera:reverse", LuaCountText::N2),
};

const LuaFunction kOrbitCameraFunctions[] = {
    LuaFunction("sphericalRadius", sphericalRadius)
        .object("cobj", "lua_gx_OrbitCamera_sphericalRadius")
        .count(3, "gx.OrbitCamera:sphericalRadius", LuaCountText::N2),
};

// The count leaves out the class table: duration, from, to and function make 4.
const LuaFunction kActionFloatFunctions[] = {
    LuaFunction("create", actionFloatCreate).onTable().count(4, "gx.ActionFloat:create", LuaCountText::N3),
};

} // namespace

void LuaActionAdditionBindings::registerFunctions(lua_State* L) {
    LuaBinding::registerInClass(L, "gx.ActionCamera", kActionCameraFunctions);
    LuaBinding::registerInClass(L, "gx.OrbitCamera", kOrbitCameraFunctions);
    LuaBinding::registerInClass(L, "gx.ActionFloat", kActionFloatFunctions);
}

} // namespace gx
