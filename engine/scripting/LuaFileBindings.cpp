#include "scripting/LuaFileBindings.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/ResizableBuffer.h"
#include "io/FileUtils.h"
#include "io/UserDefault.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaEngine.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptValueConversions.h"
#include "io/MissingFile.h"

namespace gx {

namespace {

constexpr const char* kFileUtils = "gx.FileUtils";

FileUtils* fileUtils(lua_State* L, const char* binding) {
    return luaval_to_self<FileUtils>(L, kFileUtils, "self", binding, true);
}

// The one argument as a file name; a value that is no name ends with the count text,
// although the count was right.
std::string fileName(lua_State* L, const char* scriptName) {
    std::string name;
    if (!luaval_to_std_string(L, 2, &name))
        luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d\n", scriptName,
                   lua_gettop(L) - 1, 1);
    return name;
}

// Text ends at the first zero byte.
int getStringFromFile(lua_State* L) {
    FileUtils* files = fileUtils(L, "tolua_gx_FileUtils_getStringFromFile");
    const std::string name = fileName(L, "gx.FileUtils:getStringFromFile");
    const std::string fullPath = files->fullPathForFilename(name);
    if (fullPath.empty())
        MissingFile::note(name, "text", "FileUtils::getStringFromFile");
    const std::string text = files->getStringFromFile(fullPath);
    lua_pushstring(L, text.c_str());
    return 1;
}

// Every byte of the file, zero bytes included; nil when it cannot be read. An empty file
// reads as an empty string.
int getDataFromFile(lua_State* L) {
    FileUtils* files = fileUtils(L, "tolua_gx_FileUtils_getDataFromFile");
    const std::string name = fileName(L, "gx.FileUtils:getDataFromFile");
    std::string bytes;
    ResizableBufferAdapter<std::string> buffer(&bytes);
    const FileUtils::ReadStatus status = files->getContents(name, &buffer);
    if (status == FileUtils::ReadStatus::NoFile)
        MissingFile::note(name, "file", "FileUtils::getDataFromFile");
    if (status != FileUtils::ReadStatus::Success) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushlstring(L, bytes.data(), bytes.size());
    return 1;
}

// (function, folder [, recursive]): the function gets one table of the folder's entries
// under the keys "1", "2", ..., each {isdir =, path =}, and is released after that call.
// Other counts and arguments of the wrong kind do nothing.
int visitDirectory(lua_State* L) {
    FileUtils* files = fileUtils(L, "tolua_gx_FileUtils_visitDirectory");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2 && argc != 3)
        return 0;
    if (!lua_isfunction(L, 2))
        return 0;
    std::string folder;
    if (!luaval_to_std_string(L, 3, &folder))
        return 0;
    bool recursive = false;
    if (argc == 3 && !lua_isnil(L, 4) && !luaval_to_boolean(L, 4, &recursive))
        return 0;
    const int handler = ScriptRefMaps::referenceFunction(L, 2);

    // The call empties the stack: nothing of it is read afterwards.
    files->visitDirectory(
        [handler](const std::vector<int>& numbers, const std::vector<bool>& isDirectory,
                  const std::vector<std::string>& paths) {
            LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
            lua_State* L = stack->getLuaState();
            lua_newtable(L);
            for (size_t i = 0; i < numbers.size() && i < isDirectory.size() && i < paths.size(); ++i) {
                char key[16];
                std::snprintf(key, sizeof(key), "%u", static_cast<unsigned>(numbers[i]));
                lua_pushstring(L, key);
                lua_newtable(L);
                lua_pushboolean(L, isDirectory[i] ? 1 : 0);
                lua_setfield(L, -2, "isdir");
                lua_pushlstring(L, paths[i].data(), paths[i].size());
                lua_setfield(L, -2, "path");
                lua_rawset(L, -3);
            }
            stack->executeFunctionByHandler(handler, 1);
            stack->clean();
            LuaEngine::getInstance()->removeScriptHandler(handler);
        },
        folder, recursive);
    return 0;
}

int userDefaultGetInstance(lua_State* L) {
    object_to_luaval(L, "gx.UserDefault", UserDefault::getInstance());
    return 1;
}

const LuaFunction kFileUtilsFunctions[] = {
    LuaFunction("getStringFromFile", getStringFromFile)
        .object("self", "tolua_gx_FileUtils_getStringFromFile", true)
        .count(1, "gx.FileUtils:getStringFromFile"),
    LuaFunction("getDataFromFile", getDataFromFile)
        .object("self", "tolua_gx_FileUtils_getDataFromFile", true)
        .count(1, "gx.FileUtils:getDataFromFile"),
    LuaFunction("visitDirectory", visitDirectory).object("self", "tolua_gx_FileUtils_visitDirectory", true),
};

const LuaFunction kUserDefaultFunctions[] = {
    LuaFunction("getInstance", userDefaultGetInstance).onTable().count(0, "gx.UserDefault:getInstance"),
};

} // namespace

void LuaFileBindings::registerFunctions(lua_State* L) {
    LuaBinding::registerInClass(L, kFileUtils, kFileUtilsFunctions);
    LuaBinding::registerInClass(L, "gx.UserDefault", kUserDefaultFunctions);
}

} // namespace gx
