#include "scripting/LuaLoader.h"

#include <algorithm>
#include <string>

#include <lua.hpp>

#include "base/Data.h"
#include "io/FileUtils.h"

extern "C" int loader_gx(lua_State* L) {
    luaL_checkstring(L, 1);
    {
        // Scoped so every native object is gone before a script error unwinds this frame.
        const std::string name = lua_tostring(L, 1);
        std::string path = name;
        std::replace(path.begin(), path.end(), '.', '/');
        path += ".lua";

        gx::Data data = gx::FileUtils::getInstance()->getDataFromFile(path);
        if (data.isNull())
            return 0;
        if (luaL_loadbuffer(L, reinterpret_cast<const char*>(data.getBytes()),
                            static_cast<size_t>(data.getSize()), path.c_str()) == 0)
            return 1;
        lua_pushfstring(L, "[loader_gx] error loading module %s from file %s :\n\t%s", name.c_str(),
                        path.c_str(), lua_tostring(L, -1));
    }
    return lua_error(L);
}
