#include <chrono>
#include <string>

#include <arpa/inet.h>
#include <lua.hpp>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "../GameTestSupport.h"
#include "base/AutoreleasePool.h"
#include "game/Vostel.h"
#include "game/rmi/CLuaSessionManager.h"
#include "game/rmi/RmiBinding.h"
#include "nxf/reactor/CReactor.h"
#include "nxf/util/CDateTime.h"
#include "scripting/LuaEngine.h"
#include "support/LoopbackListener.h"

namespace gametest {
namespace {

// Script sessions against listening sockets on 127.0.0.1: a connect completes there without
// an answer, which is all the connect events need.
class ScriptSessionTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Vostel::getInstance()->startRMINetwork();
        L = gx::LuaEngine::getInstance()->getLuaStack()->getLuaState();
        RmiBinding::registerModule(L);
        ASSERT_EQ(run("manager = CLuaSessionManager:getInstance()\n"
                      "events = {}\n"
                      "function record(id, event) events[#events + 1] = id .. ':' .. event end"),
                  "");
        for (int& listener : listeners)
            listener = listen127(ports[&listener - listeners]);
    }

    void TearDown() override {
        CLuaSessionManager::destroyInstance();
        poll(0.2);
        for (int listener : listeners)
            ::close(listener);
        Vostel::getInstance()->stopRMINetwork();
        delete gx::LuaEngine::getInstance();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        GameTest::TearDown();
    }

    static int listen127(int& port) {
        const int socket = testsupport::listenOnLoopback(&port);
        EXPECT_GE(socket, 0);
        return socket;
    }

    std::string endpoint(int index) const { return "127.0.0.1:" + std::to_string(ports[index]); }

    // The chunk's error text, or empty.
    std::string run(const std::string& code) {
        if (luaL_dostring(L, code.c_str()) == 0) {
            lua_settop(L, 0);
            return "";
        }
        std::string error = lua_tostring(L, -1);
        lua_settop(L, 0);
        return error;
    }

    std::string value(const std::string& expression) {
        const std::string error = run("value = tostring(" + expression + ")");
        if (!error.empty())
            return error;
        lua_getglobal(L, "value");
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }

    // Polls the network as the game's frames do, for the seconds given or until the
    // expression is true.
    bool poll(double seconds, const std::string& until = "false") {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            nxf::CDateTime::refresh();
            nxf::CReactor::instance()->poll();
            if (value(until) == "true")
                return true;
        }
        return false;
    }

    lua_State* L = nullptr;
    int ports[2] = {};
    int listeners[2] = {};
};

// A handler that destroys the manager while a create reports to it: the create ends there,
// without touching the manager it came through.
TEST_F(ScriptSessionTest, AHandlerMayDestroyTheManagerWhileACreateReports) {
    struct Case {
        const char* name;
        const char* before; // run once session 1 is connected
        const char* create; // the create whose report destroys the manager
    };
    const Case cases[] = {
        {"forgotten id on a live connection", "manager:removeSession(1)",
         "manager:createSession(destroy, 1, first)"},
        {"same id and endpoint", "", "manager:createSession(destroy, 1, first)"},
        {"id moved to another endpoint", "manager:createSession(destroyOnClose, 1, first)",
         "manager:createSession(record, 1, second)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run("first, second = '" + endpoint(0) + "', '" + endpoint(1) +
                      "'\n"
                      "events, destroyed = {}, 0\n"
                      "function destroy(id, event)\n"
                      "  record(id, event)\n"
                      "  destroyed = destroyed + 1\n"
                      "  CLuaSessionManager:destroyInstance()\n"
                      "end\n"
                      "function destroyOnClose(id, event)\n"
                      "  record(id, event)\n"
                      "  if event == 2 then destroy(id, event) end\n"
                      "end\n"
                      "created = manager:createSession(record, 1, first)"),
                  "");
        EXPECT_EQ(value("created"), "true");
        ASSERT_TRUE(poll(10, "events[1] == '1:1'")) << value("table.concat(events, ' ')");
        ASSERT_EQ(run(c.before), "");
        ASSERT_EQ(run(c.create), "");
        EXPECT_NE(value("destroyed"), "0") << value("table.concat(events, ' ')");
        poll(0.2);
        // The manager the scripts reach afterwards is a new, empty one that works.
        EXPECT_EQ(CLuaSessionManager::getInstance()->getSessionCount(), 0u);
        ASSERT_EQ(run("events = {}\ncreated = manager:createSession(record, 2, second)"), "");
        EXPECT_EQ(value("created"), "true");
        EXPECT_TRUE(poll(10, "events[1] == '2:1'")) << value("table.concat(events, ' ')");
        CLuaSessionManager::destroyInstance();
        poll(0.2);
    }
}

} // namespace
} // namespace gametest
