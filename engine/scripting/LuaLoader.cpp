#include "scripting/LuaLoader.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include <lua.hpp>

#include "base/Data.h"
#include "io/FileUtils.h"
#include "host/storage/Bundle.h"
#include "host/storage/Paths.h"
#include "host/storage/Settings.h"

namespace gx {

const char* const kScriptFilesFromWritablePathsSetting = "ScriptFilesFromWritablePaths";

namespace {

// Both resolved, so "..", links and doubled slashes cannot hide where a file lies.
bool isInside(const std::string& fullPath, const std::string& folder) {
    if (fullPath.empty() || folder.empty())
        return false;
    std::error_code error;
    const std::filesystem::path file = std::filesystem::weakly_canonical(fullPath, error);
    if (error)
        return false;
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, error);
    if (error)
        return false;
    const std::string rootText = root.string() + "/";
    return file.string().compare(0, rootText.size(), rootText) == 0;
}

} // namespace

bool isBundlePath(const std::string& fullPath) {
    return isInside(fullPath, host::Bundle::mainPath());
}

bool isWritablePath(const std::string& fullPath) {
    return isInside(fullPath, FileUtils::getInstance()->getWritablePath()) ||
           isInside(fullPath, host::Paths::dataRoot());
}

} // namespace gx

namespace {

// The file to load for the relative path: the search paths' answer unless it lies in a
// writable folder (and the developer setting does not allow that); then the first copy
// outside the writable folders.
std::string scriptFilePath(const std::string& path) {
    gx::FileUtils* files = gx::FileUtils::getInstance();
    const std::string found = files->fullPathForFilename(path);
    if (found.empty() || !gx::isWritablePath(found) ||
        host::Settings::standard().getBool(gx::kScriptFilesFromWritablePathsSetting, false))
        return found;
    // Relative search paths lie in the bundle.
    const std::string bundle = host::Bundle::mainPath() + "/";
    for (const std::string& folder : files->getSearchPaths()) {
        const std::string candidate = files->isAbsolutePath(folder) ? folder + path : bundle + folder + path;
        if (!gx::isWritablePath(candidate) && files->isFileExist(candidate))
            return candidate;
    }
    return std::string();
}

} // namespace

namespace gx {

bool hasScriptFile(const std::string& moduleName) {
    std::string path = moduleName;
    std::replace(path.begin(), path.end(), '.', '/');
    return !scriptFilePath(path + ".lua").empty();
}

} // namespace gx

extern "C" int loader_gx(lua_State* L) {
    luaL_checkstring(L, 1);
    {
        // Scoped so every native object is gone before a script error unwinds this frame.
        const std::string name = lua_tostring(L, 1);
        std::string path = name;
        std::replace(path.begin(), path.end(), '.', '/');
        path += ".lua";

        const std::string fullPath = scriptFilePath(path);
        gx::Data data;
        if (!fullPath.empty())
            data = gx::FileUtils::getInstance()->getDataFromFile(fullPath);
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
