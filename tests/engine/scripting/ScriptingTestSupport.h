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
#include "base/FileUtils.h"
#include "base/Log.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaLoader.h"
#include "scripting/ScriptRefMaps.h"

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

// A fresh engine over a temporary script folder; the engine is deleted afterwards so
// each test starts with a new script state.
class ScriptingTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/gx-lua-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("VOSTEL_BUNDLE_DIR", (dir_ + "/bundle/").c_str(), 1);
        setenv("VOSTEL_DATA_ROOT", (dir_ + "/data").c_str(), 1);
        std::filesystem::create_directories(dir_ + "/bundle");
        gx::FileUtils::destroyInstance();
        loggedLines().clear();
        gx::setLogConsoleSink(collectLine);
        engine_ = gx::LuaEngine::getInstance();
        ASSERT_NE(engine_, nullptr);
        stack_ = engine_->getLuaStack();
        ASSERT_NE(stack_, nullptr);
        L_ = stack_->getLuaState();
    }

    void TearDown() override {
        delete gx::LuaEngine::getInstance();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        gx::setLogConsoleSink(nullptr);
        gx::FileUtils::destroyInstance();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    void writeFile(const std::string& relative, const std::string& bytes) {
        const std::string path = dir_ + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Keeps the global function of that name under a new handler id.
    int handlerFor(const char* global) {
        lua_getglobal(L_, global);
        const int handler = gx::ScriptRefMaps::referenceFunction(L_, -1);
        lua_pop(L_, 1);
        return handler;
    }

    bool logged(const std::string& line) const {
        for (const auto& text : loggedLines())
            if (text == line)
                return true;
        return false;
    }

    std::string dir_;
    gx::LuaEngine* engine_ = nullptr;
    gx::LuaStack* stack_ = nullptr;
    lua_State* L_ = nullptr;
};

} // namespace gxtest
