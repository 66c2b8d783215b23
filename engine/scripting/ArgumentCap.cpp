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

} // namespace gx
