#pragma once

// A fresh script state with every game module registered, over the game tests' data root,
// and a stand-in transfer back end for the download pool.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "../GameTestSupport.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "network/Downloader.h"
#include "network/IDownloaderImpl.h"
#include "scheduler/Scheduler.h"
#include "scripting/LuaEngine.h"
#include "game/Vostel.h"
#include "game/services/TamHttpClient.h"

namespace gametest {

// Records the tasks it is given; the test reports their progress and their end.
class StandInTransfers : public gx::network::IDownloaderImpl {
public:
    struct Task : gx::network::IDownloadTask {
        Task(StandInTransfers* owner, std::string id) : owner(owner), identifier(std::move(id)) {}
        void cancel() override { owner->cancelled.push_back(identifier); }
        StandInTransfers* owner;
        std::string identifier;
    };

    gx::network::IDownloadTask*
    createBackendTask(const std::shared_ptr<const gx::network::DownloadTask>& task) override {
        tasks.push_back(task);
        return new Task(this, task->identifier);
    }
    void setTimeouts(uint32_t, uint32_t) override {}

    const gx::network::DownloadTask* find(const std::string& identifier) const {
        for (const auto& task : tasks)
            if (task->identifier == identifier)
                return task.get();
        return nullptr;
    }
    void progress(const std::string& identifier, int64_t received, int64_t expected) {
        if (const auto* task = find(identifier))
            onProgress(*task, received, received, expected, nullptr);
    }
    void finish(const std::string& identifier, int code = 0, int internalCode = 0,
                const std::string& text = "") {
        std::vector<unsigned char> data;
        if (const auto* task = find(identifier))
            onFinish(*task, code, internalCode, text, data);
    }

    std::vector<std::shared_ptr<const gx::network::DownloadTask>> tasks;
    std::vector<std::string> cancelled;
};

class ScriptServicesTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        gx::Director::getInstance();
        L = gx::LuaEngine::getInstance()->getLuaStack()->getLuaState();
        registerKelScriptModules(L);
        TamHttpClient::setDownloaderFactory([this] {
            auto transfers = std::make_unique<StandInTransfers>();
            slots.push_back(transfers.get());
            return std::make_unique<gx::network::Downloader>(std::move(transfers));
        });
        run("calls = {}");
    }

    void TearDown() override {
        TamHttpClient::stopAllDownloads();
        TamHttpClient::setDownloaderFactory(nullptr);
        TamHttpClient::setMaxDownloadSlots(6);
        delete gx::LuaEngine::getInstance();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        GameTest::TearDown();
    }

    void run(const std::string& code) {
        ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
        lua_settop(L, 0);
    }
    // What the scripts appended to "calls" since the last look, joined by "|".
    std::string calls() {
        run("joined = table.concat(calls, '|'); calls = {}");
        lua_getglobal(L, "joined");
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }
    // Runs frames of the main-thread scheduler until the condition holds (10 s at most).
    bool pumpUntil(const std::function<bool()>& condition) {
        for (int i = 0; i < 1000 && !condition(); ++i) {
            gx::Scheduler::getMain()->update(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return condition();
    }

    lua_State* L = nullptr;
    // The pool's downloaders in slot order, as the pool made them.
    std::vector<StandInTransfers*> slots;
};

} // namespace gametest
