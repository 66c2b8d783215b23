#include "scripting/ArgumentCap.h"

#include <lua.hpp>

namespace gx {

void checkArgumentCap(lua_State* L, const char* scriptName, int position, const char* argument, double value,
                      double cap) {
    if (value <= cap)
        return;
    luaL_error(L, "%s: argument %d ('%s') is %f, past the cap of %f", scriptName, position, argument, value,
               cap);
}

int checkIntArgument(lua_State* L, const char* scriptName, int index, const char* argument, int lowest,
                     int highest) {
    if (lua_isnumber(L, index) == 0)
        luaL_error(L, "%s: argument '%s' is not a number", scriptName, argument);
    const double value = lua_tonumber(L, index);
    // Compared in floating point, where every int is exact: the cast below is then defined.
    if (!(value >= lowest && value < static_cast<double>(highest) + 1.0))
        luaL_error(L, "%s: argument '%s' is %f, outside %d to %d", scriptName, argument, value, lowest,
                   highest);
    return static_cast<int>(value);
}

} // namespace gx
