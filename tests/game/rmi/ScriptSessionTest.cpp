#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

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

// A pushed message of the RMI wire in a frame of its own: flag 0x10, the payload's length, and a
// group of one packet (its size, then the packet: an empty bit mask, kind 4, the message id, no
// keys, no targets, and an int body).
std::string pushFrame(std::uint8_t messageId, std::uint8_t value) {
    const std::string packet = std::string{
        '\0', '\4', static_cast<char>(messageId), '\0', '\0', static_cast<char>(value), '\0', '\0', '\0'};
    const std::string payload = static_cast<char>(packet.size()) + packet;
    std::string frame(1, '\x10');
    for (int i = 0; i < 4; ++i)
        frame.push_back(static_cast<char>((payload.size() >> (8 * i)) & 0xFF));
    return frame + payload;
}

bool sendAll(int socket, const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t now = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (now <= 0)
            return false;
        sent += size_t(now);
    }
    return true;
}

// A push handler that abandons its session hears nothing more of the pushes that came in the
// same read: they belong to a session that is gone.
TEST_F(ScriptSessionTest, APushHandlerThatAbandonsItsSessionHearsNoMoreOfThatRead) {
    ASSERT_EQ(run("pushes = {}\n"
                  "NXELuaMessageHandler:registerHandler(function(session)\n"
                  "  pushes[#pushes + 1] = session\n"
                  "  manager:abandon(session)\n"
                  "end, 77)\n"
                  "manager:createSession(record, 1, '" +
                  endpoint(0) + "')"),
              "");
    ASSERT_TRUE(poll(10, "events[1] == '1:1'")) << value("table.concat(events, ' ')");
    const int peer = ::accept(listeners[0], nullptr, nullptr);
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(sendAll(peer, pushFrame(77, 1) + pushFrame(77, 2) + pushFrame(77, 3)));
    poll(1, "#pushes >= 3");
    EXPECT_EQ(value("table.concat(pushes, ' ')"), "1");
    ::close(peer);
}

// A peer that pushes without a pause: each poll (one a frame) does a bounded part of the work and
// leaves the rest to the next, and every push arrives, in order.
TEST_F(ScriptSessionTest, AFloodOfPushesIsSpreadOverPollsAndNoneIsLost) {
    constexpr int kPushes = 20000;
    ASSERT_EQ(run("count, polls, inOrder = 0, 0, true\n"
                  "seenIn = {}\n"
                  "NXELuaMessageHandler:registerHandler(function(session)\n"
                  "  local value = CLuaNxeSerializestream:getInstance(false):readInt()\n"
                  "  if value ~= count % 200 then inOrder = false end\n"
                  "  count = count + 1\n"
                  "  seenIn[polls] = true\n"
                  "end, 78)\n"
                  "manager:createSession(record, 1, '" +
                  endpoint(0) + "')"),
              "");
    ASSERT_TRUE(poll(10, "events[1] == '1:1'")) << value("table.concat(events, ' ')");
    const int peer = ::accept(listeners[0], nullptr, nullptr);
    ASSERT_GE(peer, 0);
    std::string flood;
    for (int i = 0; i < kPushes; ++i)
        flood += pushFrame(78, std::uint8_t(i % 200));
    bool sent = false;
    std::thread writer([&] { sent = sendAll(peer, flood); });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (value("count") != std::to_string(kPushes) && std::chrono::steady_clock::now() < end) {
        ASSERT_EQ(run("polls = polls + 1"), "");
        nxf::CDateTime::refresh();
        nxf::CReactor::instance()->poll();
    }
    // A client that stopped reading leaves the writer blocked: the shutdown ends its send.
    ::shutdown(peer, SHUT_RDWR);
    writer.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(value("count"), std::to_string(kPushes));
    EXPECT_EQ(value("inOrder"), "true");
    // Not all in one poll: the work was carried over, poll after poll.
    const std::string pollsWithPushes =
        value("(function() local n = 0 for _ in pairs(seenIn) do n = n + 1 end return n end)()");
    EXPECT_GE(std::stoi(pollsWithPushes), 5);
    ::close(peer);
}

} // namespace
} // namespace gametest
