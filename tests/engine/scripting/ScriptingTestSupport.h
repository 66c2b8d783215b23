#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "io/FileUtils.h"
#include "io/UserDefault.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaLoader.h"
#include "scripting/ScriptRefMaps.h"
#include "support/TempFolder.h"

namespace gxtest {

// Every gx::log line written while a test runs.
inline std::vector<std::string>& loggedLines() {
    static std::vector<std::string> lines;
    return lines;
}

inline void collectLine(const char* line) {
    std::string text = line;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    loggedLines().push_back(text);
}

// One data root for the whole process: the settings store keeps the path it first read
// and writes at the process's end, after every test's own folder is gone. This folder goes
// after the store, as it was made before it.
inline const std::string& processDataRoot() {
    static testsupport::TempFolder folder("gx-lua-data");
    static const std::string path = folder / "data";
    return path;
}

// A fresh engine over a temporary script folder; the engine is deleted afterwards so
// each test starts with a new script state.
class ScriptingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(_folder.path().empty());
        _dir = _folder.path();
        setenv("VOSTEL_BUNDLE_DIR", (_dir + "/bundle/").c_str(), 1);
        setenv("VOSTEL_DATA_ROOT", processDataRoot().c_str(), 1);
        std::filesystem::create_directories(_dir + "/bundle");
        gx::FileUtils::destroyInstance();
        loggedLines().clear();
        gx::setLogConsoleSink(collectLine);
        _engine = gx::LuaEngine::getInstance();
        ASSERT_NE(_engine, nullptr);
        _stack = _engine->getLuaStack();
        ASSERT_NE(_stack, nullptr);
        _luaState = _stack->getLuaState();
    }

    void TearDown() override {
        delete gx::LuaEngine::getInstance();
        // The settings store writes when it goes; it must go while its folder is there.
        gx::UserDefault::destroyInstance();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        // A script's sprite makes the program caches, here without a GL context: a later
        // GL test must not find programs compiled in none.
        gx::GLProgramStateCache::destroyInstance();
        gx::GLProgramCache::destroyInstance();
        gx::setLogConsoleSink(nullptr);
        gx::FileUtils::destroyInstance();
    }

    void writeFile(const std::string& relative, const std::string& bytes) {
        const std::string path = _dir + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    void run(const std::string& code) {
        ASSERT_EQ(luaL_dostring(_luaState, code.c_str()), 0) << lua_tostring(_luaState, -1);
    }
    // The error a chunk raises, without the chunk's position in front; "no error" when none.
    std::string errorOf(const std::string& code) {
        if (luaL_dostring(_luaState, code.c_str()) == 0)
            return "no error";
        std::string text = lua_tostring(_luaState, -1);
        lua_settop(_luaState, 0);
        const size_t position = text.find("]:1: ");
        return position == std::string::npos ? text : text.substr(position + 5);
    }
    // What the scripts appended to the global table "calls" since the last look, joined by "|".
    std::string calls() {
        run("joined = table.concat(calls, '|'); calls = {}");
        lua_getglobal(_luaState, "joined");
        std::string text = lua_tostring(_luaState, -1);
        lua_pop(_luaState, 1);
        return text;
    }

    // Keeps the global function of that name under a new handler id.
    int handlerFor(const char* global) {
        lua_getglobal(_luaState, global);
        const int handler = gx::ScriptRefMaps::referenceFunction(_luaState, -1);
        lua_pop(_luaState, 1);
        return handler;
    }

    bool logged(const std::string& line) const {
        for (const auto& text : loggedLines())
            if (text == line)
                return true;
        return false;
    }

    testsupport::TempFolder _folder{"gx-lua"};
    std::string _dir;
    gx::LuaEngine* _engine = nullptr;
    gx::LuaStack* _stack = nullptr;
    lua_State* _luaState = nullptr;
};

} // namespace gxtest
