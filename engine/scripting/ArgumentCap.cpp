/*
 * Checks numbers that scripts pass and raises a Lua error naming the script function and the
 * argument when one does not fit. A raise does not return to the caller.
 */
#include "scripting/ArgumentCap.h"

#include "scripting/LuaBinding.h"

#include <lua.hpp>

#include <string>

namespace gx {

void checkArgumentCap(lua_State* L, const char* scriptName, int position, const char* argument, double value,
                      double cap) {
    // NaN compares false here and so goes on to the error.
    if (value <= cap)
        return;
    luaL_error(L, "%s: argument %d ('%s') is %f, past the cap of %f", scriptName, position, argument, value,
               cap);
}

int checkIntArgument(lua_State* L, const char* scriptName, int index, const char* argument, int lowest,
                     int highest) {
    // lua_isnumber also accepts a string that converts, such as "12".
    if (lua_isnumber(L, index) == 0) {
        {
            // The inner scope destroys the string before the raise, which may jump past
            // destructors; the Lua stack keeps the text.
            const std::string rest = std::string(scriptName) + ": argument '" + argument +
                                     "' is not a number; got " + LuaBinding::describeValue(L, index);
            lua_pushstring(L, rest.c_str());
        }
        LuaBinding::placedError(L, nullptr, lua_tostring(L, -1));
    }
    // With a range of 0 to 10, 10.9 passes and becomes 10, 11 is refused, and so is -0.5, although
    // it would truncate to 0.
    const double value = lua_tonumber(L, index);
    // Compared in floating point, where every int is exact: the cast below is then defined.
    if (!(value >= lowest && value < static_cast<double>(highest) + 1.0))
        luaL_error(L, "%s: argument '%s' is %f, outside %d to %d", scriptName, argument, value, lowest,
                   highest);
    return static_cast<int>(value);
}

} // namespace gx
