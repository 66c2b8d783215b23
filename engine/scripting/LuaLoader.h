#pragma once

#include <string>

struct lua_State;

// The file loader for `require`: module a.b.c is the file a/b/c.lua found through the
// file layer's search paths. Returns the loaded chunk, or nothing when there is no file.
// Script files never come from the writable folders (Documents, Caches): a copy there is
// passed over for the one further down the search paths, unless the developer setting
// below is on.
extern "C" int loader_gx(lua_State* L);

namespace gx {

// Settings key (boolean): let loader_gx read script files from writable folders too.
extern const char* const kScriptFilesFromWritablePathsSetting;

// True when loader_gx finds a file for the module name.
bool hasScriptFile(const std::string& moduleName);

// True when the file lies inside the read-only application bundle.
bool isBundlePath(const std::string& fullPath);
// True when the file lies inside the writable path or the application's data root.
bool isWritablePath(const std::string& fullPath);

} // namespace gx
