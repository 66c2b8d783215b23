/*
 * Checks which folders the Lua module loader reads from, by putting scripts that return different
 * strings in the bundle and in the writable update folder and running the chunk the loader finds.
 * The developer setting lives in the shared settings, so it must be removed after each test.
 */
#include <lua.hpp>

#include "GameTestSupport.h"
#include "scripting/LuaLoader.h"

namespace gametest {
namespace {

class ScriptFileLoaderTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        L = luaL_newstate();
        luaL_openlibs(L);
    }
    void TearDown() override {
        lua_close(L);
        host::Settings::standard().remove(gx::kScriptFilesFromWritablePathsSetting);
        GameTest::TearDown();
    }

    // What the loader's chunk returns, or "none" when it found no file.
    std::string load(const char* module) {
        lua_settop(L, 0);
        lua_pushcfunction(L, loader_gx);
        lua_pushstring(L, module);
        lua_call(L, 1, 1);
        // Without a file the loader's result is not a function, and calling it would raise a Lua
        // error.
        if (!lua_isfunction(L, -1))
            return "none";
        lua_call(L, 0, 1);
        return lua_tostring(L, -1);
    }

    lua_State* L = nullptr;
};

TEST_F(ScriptFileLoaderTest, WritableFoldersServeScriptsOnlyWhenTheDeveloperSettingAllows) {
    gx::FileUtils::getInstance()->addSearchPath(updatePath(), true);
    writeBytes(updatePath() + "ui/Button.lua", "return 'writable'");
    writeBytes(updatePath() + "ui/Only.lua", "return 'writable only'");
    writeBytes(bundlePath() + "ui/Button.lua", "return 'bundle'");

    EXPECT_EQ(load("ui.Button"), "bundle");
    EXPECT_EQ(load("ui.Only"), "none");

    // The setting takes effect at the next load in the same Lua state, and the writable Button.lua
    // then wins over the bundle's.
    host::Settings::standard().setBool(gx::kScriptFilesFromWritablePathsSetting, true);
    EXPECT_EQ(load("ui.Button"), "writable");
    EXPECT_EQ(load("ui.Only"), "writable only");
}

} // namespace
} // namespace gametest
