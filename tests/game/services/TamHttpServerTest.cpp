#include "ServicesTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>

#include "scripting/ScriptRefMaps.h"
#include "game/services/DebugObjectRegistry.h"
#include "game/services/TamHttpServer.h"
#include "host/storage/Settings.h"

namespace gametest {
namespace {

// A loopback address of this process's own, away from the one the whole-program tests use, so
// that the shards of this program and those tests may run at once. The server's ports are fixed:
// the address is what each process picks. It is claimed by a bound socket kept for the process
// (port 13139, below the server's, taken by no one else), so two processes whose ids lead to
// the same address never share it: the later one moves on to the next free one.
const std::string& address() {
    static const std::string text = [] {
        const int start = getpid() % 62500;
        for (int step = 0; step < 62500; ++step) {
            const int n = (start + step) % 62500;
            const std::string candidate =
                "127.1." + std::to_string(n / 250 + 1) + "." + std::to_string(n % 250 + 1);
            const int claim = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in at = {};
            at.sin_family = AF_INET;
            at.sin_port = htons(13139);
            inet_pton(AF_INET, candidate.c_str(), &at.sin_addr);
            if (bind(claim, reinterpret_cast<sockaddr*>(&at), sizeof(at)) == 0)
                return candidate; // the socket stays open until the process ends
            close(claim);
        }
        return std::string("127.1.250.250");
    }();
    return text;
}

// One request over a fresh connection; what came back until the server closed it.
std::string fetch(int port, const std::string& target, const std::string& at = address()) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, at.c_str(), &to.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
        close(fd);
        return "<refused>";
    }
    const std::string request = "GET " + target + " HTTP/1.0\r\nHost: x\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof(buffer), 0)) > 0;)
        answer.append(buffer, static_cast<size_t>(n));
    close(fd);
    return answer;
}

int setReply(lua_State* L) {
    size_t length = 0;
    const char* text = lua_tolstring(L, 1, &length);
    TamHttpServer::getInstance()->setReply(std::string(text, length));
    return 0;
}

class TamHttpServerTest : public ScriptServicesTest {
protected:
    void SetUp() override {
        ScriptServicesTest::SetUp();
        host::Settings::standard().setString(TamHttpServer::kBindAddressSetting, address());
        lua_register(L, "setReply", setReply);
        server = TamHttpServer::getInstance();
    }
    void TearDown() override {
        TamHttpServer::destroyInstance();
        host::Settings::standard().remove(TamHttpServer::kBindAddressSetting);
        ScriptServicesTest::TearDown();
    }

    int startServer() {
        server->start();
        const std::vector<int> ports = server->getListeningPorts();
        return ports.empty() ? 0 : ports.front();
    }
    void handleWith(const std::string& function) {
        run("handler = " + function);
        lua_getglobal(L, "handler");
        server->registerRequestScript(gx::ScriptRefMaps::referenceFunction(L, -1));
        lua_settop(L, 0);
    }
    // Fetches on another thread while the main thread runs frames.
    std::string fetchPumping(int port, const std::string& target) {
        auto answer = std::async(std::launch::async, [=] { return fetch(port, target); });
        pumpUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        return answer.get();
    }

    TamHttpServer* server = nullptr;
};

TEST_F(TamHttpServerTest, InitialisesAndStartsOnlyWithARootAndPorts) {
    EXPECT_EQ(server->getPort(), "13140,13141,13142,13143,13144,13145,13146");
    EXPECT_EQ(server->getRoot(), writablePath());
    EXPECT_EQ(server->getWritablePath(), writablePath());
    auto* bare = new TamHttpServer();
    bare->start();
    EXPECT_FALSE(bare->isRunning());
    bare->release();
    EXPECT_EQ(TamHttpServer::getIpByDomainName("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(TamHttpServer::getIpByDomainName(""), "0.0.0.0");
}

TEST_F(TamHttpServerTest, ATakenPortIsSkipped) {
    const int taken = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1; // past test connections may leave the port in TIME_WAIT
    setsockopt(taken, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_port = htons(13140);
    inet_pton(AF_INET, address().c_str(), &at.sin_addr);
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&at), sizeof(at)), 0);
    ASSERT_EQ(listen(taken, 1), 0);
    startServer();
    EXPECT_TRUE(server->isRunning());
    const std::vector<int> ports = server->getListeningPorts();
    EXPECT_EQ(ports, (std::vector<int>{13141, 13142, 13143, 13144, 13145, 13146}));
    close(taken);
}

TEST_F(TamHttpServerTest, WithoutAHandlerServesFilesOfTheWritableFolderOnly) {
    writeBytes(writablePath() + "sub/page.txt", "inside");
    const std::string outside = root() + "/outside";
    clearFolder(outside);
    writeBytes(outside + "/secret.txt", "secret");
    fs::remove(writablePath() + "link"); // the writable folder is the whole program's
    fs::create_symlink(outside, writablePath() + "link");
    const int port = startServer();
    ASSERT_NE(port, 0);

    const std::string page = fetch(port, "/sub/page.txt");
    EXPECT_EQ(page.find(" 200 OK\r\n"), 8u) << page;
    EXPECT_NE(page.find("\r\n\r\ninside"), std::string::npos) << page;
    for (const char* escape : {"/link/secret.txt", "/../outside/secret.txt", "/%2e%2e/outside/secret.txt",
                               "/sub/../../outside/secret.txt", "/"}) {
        SCOPED_TRACE(escape);
        const std::string answer = fetch(port, escape);
        EXPECT_EQ(answer.find("secret"), std::string::npos) << answer;
        EXPECT_EQ(answer.find("page.txt"), std::string::npos) << answer;
    }
    // Files are sent as they are, never run.
    writeBytes(writablePath() + "run.cgi", "#!/bin/sh\necho Content-Type: text/plain\necho\necho ran\n");
    fs::permissions(writablePath() + "run.cgi", fs::perms::owner_all);
    writeBytes(writablePath() + "page.shtml", "<!--#exec \"echo ran\" -->");
    for (const char* file : {"/run.cgi", "/page.shtml"}) {
        SCOPED_TRACE(file);
        const std::string answer = fetch(port, file);
        EXPECT_NE(answer.find(" 200 OK\r\n"), std::string::npos) << answer;
        EXPECT_NE(answer.find("echo ran"), std::string::npos) << answer;
    }
    // Only the bound address answers.
    EXPECT_EQ(fetch(port, "/sub/page.txt", "127.0.0.4"), "<refused>");
    fs::remove(writablePath() + "link");
    fs::remove_all(outside);
}

TEST_F(TamHttpServerTest, TheHandlerWritesTheWholeAnswerOnTheMainThread) {
    const int port = startServer();
    ASSERT_NE(port, 0);
    handleWith(
        "function(request)\n"
        "  calls[#calls + 1] = table.concat({tostring(request.self ~= nil), request.url,\n"
        "    request.query_string, '[' .. request.user_data .. ']', request.request_method}, ' ')\n"
        "  if request.query_string ~= 'silent' then setReply('HTTP/1.0 200 OK\\r\\n\\r\\nhi\\0there') end\n"
        "end");
    EXPECT_EQ(fetchPumping(port, "/a/b?x=1"), std::string("HTTP/1.0 200 OK\r\n\r\nhi\0there", 27));
    EXPECT_EQ(calls(), "true /a/b x=1 [] GET");
    // No reply: the connection gets no bytes.
    EXPECT_EQ(fetchPumping(port, "/?silent"), "");
    EXPECT_EQ(calls(), "true / silent [] GET");
    // Outside a request setReply does nothing.
    server->setReply("stale");
    EXPECT_EQ(fetchPumping(port, "/?silent"), "");
    // The registry dump answers natively; the handler is not called.
    EXPECT_EQ(fetchPumping(port, "/?compare_gx_object"), "<br/> begin ... <br/>");
    EXPECT_EQ(calls(), "true / silent [] GET");
}

TEST_F(TamHttpServerTest, ASecondRequestMeanwhileGetsTheBusyAnswer) {
    const int port = startServer();
    ASSERT_NE(port, 0);
    handleWith("function(request) setReply('HTTP/1.0 200 OK\\r\\n\\r\\nfirst') end");
    auto first = std::async(std::launch::async, [=] { return fetch(port, "/first"); });
    // The first waits for the main thread, which is not running frames yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(fetch(port, "/second"), TamHttpServer::kBusyReply);
    pumpUntil([&] { return first.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_EQ(first.get(), "HTTP/1.0 200 OK\r\n\r\nfirst");
}

TEST_F(TamHttpServerTest, StoppingOrDestroyingWakesAWaitingRequest) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy);
        server = TamHttpServer::getInstance();
        const int port = startServer();
        ASSERT_NE(port, 0);
        handleWith("function(request) calls[#calls + 1] = 'late'; setReply('late') end");
        auto waiting = std::async(std::launch::async, [=] { return fetch(port, "/wait"); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (destroy)
            TamHttpServer::destroyInstance();
        else
            server->stop();
        EXPECT_EQ(waiting.get(), "");
        // The hand-over queued before the stop finds nothing to do.
        gx::Scheduler::getMain()->update(0.01f);
        EXPECT_EQ(calls(), "");
    }
}

// A handler that stops or destroys the server while its request waits: the request ends
// without an answer, and the server can be made and started again.
TEST_F(TamHttpServerTest, TheHandlerMayStopOrDestroyTheServer) {
    for (const char* call : {"TamHttpServer:destroyInstance()", "TamHttpServer:getInstance():stop()"}) {
        SCOPED_TRACE(call);
        server = TamHttpServer::getInstance();
        const int port = startServer();
        ASSERT_NE(port, 0);
        handleWith(std::string("function(request)\n"
                               "  calls[#calls + 1] = request.url\n  ") +
                   call + "\n  setReply('HTTP/1.0 200 OK\\r\\n\\r\\nlate')\nend");
        EXPECT_EQ(fetchPumping(port, "/bye"), "");
        EXPECT_EQ(calls(), "/bye");
        TamHttpServer::destroyInstance();
    }
    server = TamHttpServer::getInstance();
    const int port = startServer();
    ASSERT_NE(port, 0);
    handleWith("function(request) setReply('HTTP/1.0 200 OK\\r\\n\\r\\nagain') end");
    EXPECT_EQ(fetchPumping(port, "/"), "HTTP/1.0 200 OK\r\n\r\nagain");
}

TEST_F(TamHttpServerTest, ScriptsRegisterOnlyAFunctionAsTheHandler) {
    const int port = startServer();
    ASSERT_NE(port, 0);
    run("local server = TamHttpServer:getInstance()\n"
        "assert(server:getPort() == '13140,13141,13142,13143,13144,13145,13146')\n"
        "server:registerRequestScript(function(r) r.self:setReply('HTTP/1.0 200 OK\\r\\n\\r\\n' .. r.url) "
        "end)\n"
        "server:registerRequestScript(7)");
    EXPECT_EQ(fetchPumping(port, "/kept"), "HTTP/1.0 200 OK\r\n\r\n/kept");
    run("TamHttpServer:getInstance():unregisterRequestScript()");
    writeBytes(writablePath() + "f.txt", "file");
    EXPECT_NE(fetch(port, "/f.txt").find("\r\n\r\nfile"), std::string::npos);
}

TEST(DebugObjectRegistry, DumpsAlternateBetweenMarkingAndListingWhatIsNew) {
    DebugObjectRegistry registry;
    std::string out;
    registry.dump(1, out);
    EXPECT_EQ(out, "<br/> begin ... <br/>");
    registry.add(1, 1, "one ");
    registry.add(2, 9, "nine ");
    out.clear();
    registry.dump(1, out); // marks {1}
    registry.add(1, 2, "two ");
    registry.add(1, 3, "three ");
    registry.dump(1, out); // lists what came since
    EXPECT_EQ(out, "<br/> begin ... <br/><br/> begin ... <br/><br/>two three ");
    out.clear();
    registry.dump(2, out); // another kind starts over with a mark
    registry.dump(7, out);
    EXPECT_EQ(out, "<br/> begin ... <br/><br/> begin ... <br/><br/> Oh no <br/>");
}

} // namespace
} // namespace gametest
