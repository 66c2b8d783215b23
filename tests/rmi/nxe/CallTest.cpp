// Calls against the scripted peer: the peer checks the bytes of every call against
// packets it builds itself (tests/rmi/peer/rmi_calls.py) and answers with replies, pushed
// messages and refusals built the same way.

#include "nxe/adapter/CObjectAdapter.h"
#include "nxe/communicator/CCommunicatorManager.h"
#include "nxe/config/CRMIConfig.h"
#include "nxf/base/ExceptionCodes.h"
#include "nxf/mq/CMessageBlock.h"
#include "nxf/mq/IMessageHandler.h"
#include "nxf/net/CAsioService.h"
#include "rmi/nxe/EngineTestSupport.h"
#include "rmi/peer/PeerProcess.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <asio/ip/tcp.hpp>

#include <cstdio>
#include <memory>
#include <sys/wait.h>

using namespace nxe_test;
using nxf::CHandle;

namespace {

using Log = std::vector<std::string>;

// The script of a scenario, as the peer's packet builder prints it.
std::string scenario(const std::string& args) {
    const std::string command =
        std::string(VOSTEL_PYTHON3) + " " VOSTEL_SOURCE_DIR "/tests/rmi/peer/rmi_calls.py " + args;
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        out.append(chunk, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : std::string();
}

// Logs "name=<what the reader read>" for a reply and "name!code text" for a failure.
class LoggingCallback : public nxe::CRMIObject {
public:
    using Reader = std::function<std::string(nxf::CSerializeStream&)>;

    LoggingCallback(Log& log, std::string name, Reader reader)
        : _log(log), _name(std::move(name)), _reader(reader) {}

    void onResponse(nxf::CSerializeStream& reply) override {
        std::string read;
        try {
            read = _reader(reply);
        } catch (const nxf::CException& error) {
            read = "read error " + std::to_string(error.code);
        }
        _log.push_back(_name + "=" + read);
    }
    void onException(const nxf::CException& exception) override {
        _log.push_back(_name + "!" + std::to_string(exception.code) + " " + exception.text);
    }

private:
    Log& _log;
    std::string _name;
    Reader _reader;
};

std::string readInt(nxf::CSerializeStream& reply) {
    int32_t value = 0;
    reply.read(value);
    return std::to_string(value);
}

// The default events, and a line in the log for every report.
class LoggingEvent : public nxe::CRMIConnectionEvent {
public:
    explicit LoggingEvent(Log& log) : _log(log) {}
    void onConnected(const CHandle<nxe::CRMIConnection>& connection,
                     const CHandle<nxe::CSession>& session) override {
        _log.push_back("connected");
        CRMIConnectionEvent::onConnected(connection, session);
    }
    void onClose(const CHandle<nxe::CRMIConnection>& connection) override {
        _log.push_back("closed");
        CRMIConnectionEvent::onClose(connection);
    }
    void onConnectError(const std::string& endpoint, const CHandle<nxe::CSession>& session,
                        int error) override {
        _log.push_back("connect error");
        CRMIConnectionEvent::onConnectError(endpoint, session, error);
    }

private:
    Log& _log;
};

class LoggingMessageHandler : public nxf::IMessageHandler {
public:
    explicit LoggingMessageHandler(Log& log) : _log(log) {}
    void onMessage(const CHandle<nxf::CMessageBlock>& block, nxf::CSerializeStream* stream) override {
        int32_t amount = 0;
        std::string item;
        stream->read(amount);
        stream->read(item);
        _log.push_back("push " + std::to_string(block->messageId) + " session " +
                       std::to_string(block->sessionId) + " targets " +
                       std::to_string(block->targets.size()) + " " + std::to_string(amount) + " " + item);
    }

private:
    Log& _log;
};

class CallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Nothing may know method names: calls from the server must find none.
        nxe::CObjectAdapter::release();
        nxe::CRMIConfig::instance()->setCallTimeout(1);
        bindsBefore = liveCount("CRMIObjectBind");
        // The RMI clock stays where the reactor found it; the poll's time runs 1 ms ahead so
        // that every poll flushes what was written since the last one.
        reactor.offset = 1;
    }
    void TearDown() override {
        if (session)
            finish();
        nxe::CRMIConfig::release();
    }

    // Starts the peer with the scenario and makes a session for it; connects unless told not to.
    void open(const std::string& scenarioArgs, int32_t scriptId, bool connect = true) {
        const std::string script = scenario(scenarioArgs);
        ASSERT_FALSE(script.empty()) << scenarioArgs;
        peer.reset(new PeerProcess);
        ASSERT_TRUE(peer->start(script));
        endpoint = "127.0.0.1:" + std::to_string(peer->port());
        event = new LoggingEvent(log);
        ASSERT_TRUE(nxe::CCommunicatorManager::instance()->createSession(scriptId, endpoint, session, event));
        if (!connect)
            return;
        CHandle<nxe::CCommunicator> communicator = client()->getCommunicator();
        ASSERT_EQ(communicator->connect(), 0);
        ASSERT_TRUE(reactor.pollUntil([&] { return communicator->isConnected(); }));
    }

    nxe::CClientSession* client() { return dynamic_cast<nxe::CClientSession*>(session.get()); }

    void call(int32_t methodId, int32_t argument, const std::string& name,
              const LoggingCallback::Reader& reader = readInt) {
        invokeCall(session, methodId, CHandle<nxe::CRMIObject>(new LoggingCallback(log, name, reader)),
                   argument);
    }

    void oneWay(int32_t methodId, std::optional<int32_t> argument = std::nullopt) {
        invokeCall(session, methodId, CHandle<nxe::CRMIObject>(), argument);
    }

    bool logHas(size_t n) {
        return reactor.pollUntil([&] { return log.size() >= n; });
    }

    // The client leaves (its connection closes after the close delay) and the peer must
    // have passed every step; every call record was let go.
    void finish() {
        CHandle<nxe::CCommunicator> removed;
        nxe::CCommunicatorManager::instance()->remove(endpoint, removed);
        removed.reset();
        reactor.offset += nxe::CSession::kCloseAfterMsec + 1;
        EXPECT_TRUE(
            reactor.pollUntil([&] { return (!peer || peer->exited()) && !session->getConnection(); }));
        if (peer) {
            EXPECT_TRUE(peer->finish()) << peer->output();
        }
        peer.reset();
        session.reset();
        EXPECT_EQ(liveCount("CRMIObjectBind"), bindsBefore);
    }

    FakeClockReactor reactor;
    std::unique_ptr<PeerProcess> peer;
    Log log;
    std::string endpoint;
    CHandle<nxe::CSession> session;
    CHandle<LoggingEvent> event;
    int32_t bindsBefore = 0;
};

} // namespace

TEST(CallWire, PacketBuilderPassesItsOwnChecks) {
    EXPECT_EQ(scenario("--check"), "rmi_calls: checks passed\n");
}

// The peer checks the one-way call (request id 0, no arguments) and the call with one int
// argument byte for byte, both in the one frame of this poll.
TEST_F(CallTest, CallsGetTheirReplies) {
    open("reply", 1101);
    oneWay(9);
    call(7, 5, "c1", [](nxf::CSerializeStream& reply) {
        int32_t value = 0;
        std::string text;
        reply.read(value);
        reply.read(text);
        return std::to_string(value) + " " + text;
    });
    ASSERT_TRUE(logHas(2));
    // A zero argument takes a mask bit; a reply without results reads past its end.
    call(7, 0, "c2");
    ASSERT_TRUE(logHas(3));
    EXPECT_EQ(log, (Log{"connected", "c1=42 forty-two", "c2=read error 10008"}));
}

TEST_F(CallTest, ServerExceptionsReachTheCallbackWithTheServersMessageAndCode) {
    open("exceptions", 1102);
    for (int i = 0; i < 6; ++i)
        call(20 + i, i, "c" + std::to_string(i + 1));
    ASSERT_TRUE(logHas(7));
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(Log(log.begin(), log.begin() + 6),
              (Log{"connected", "c1!7 no such player", "c2!30001 rate limited", "c3!4 method gone",
                   "c4!-12 \xc3\xa9"
                   "chec",
                   "c5!20003 CTimeOutException"}));
    // A body cut after its message: the stream's read error, not the message.
    const std::string prefix = "c6!10008 CSerializeStream::checkReadLength CSerializeStream::read(int& lv) ";
    EXPECT_EQ(log[6].compare(0, prefix.size(), prefix), 0) << log[6];
    EXPECT_EQ(log[6].substr(log[6].size() - 4), ":867") << log[6];
}

TEST_F(CallTest, SilenceTimesTheCallOutOnceAndTheLateReplyIsIgnored) {
    open("timeout", 1103);
    call(31, 1, "c1");
    reactor.poll(); // the call leaves
    // The shortened time-out: due 1000 ms after the call, fired past it.
    reactor.offset += 1000;
    reactor.poll();
    EXPECT_EQ(log, (Log{"connected"}));
    reactor.offset += 1;
    reactor.poll();
    EXPECT_EQ(log, (Log{"connected", "c1!20003 CTimeOutException"}));
    call(32, 2, "c2");
    ASSERT_TRUE(logHas(3));
    reactor.pollUntil([] { return false; }, 50);
    EXPECT_EQ(log, (Log{"connected", "c1!20003 CTimeOutException", "c2=200"}));
}

TEST_F(CallTest, AClosedConnectionFailsThePendingCallsInIdOrder) {
    open("close", 1104);
    call(41, 1, "c1");
    call(42, 2, "c2");
    call(43, 3, "c3");
    ASSERT_TRUE(logHas(5));
    EXPECT_EQ(log, (Log{"connected", "closed", "c1!20005 CConnectionClosedException",
                        "c2!20005 CConnectionClosedException", "c3!20005 CConnectionClosedException"}));
    EXPECT_FALSE(session->getConnection());
    // Their time-outs were cancelled with them.
    reactor.offset += 5000;
    reactor.pollUntil([] { return false; }, 50);
    EXPECT_EQ(log.size(), 5u);
}

// Replies with ids 0 and -5 and a redirected reply are passed over; the reply, pushed
// message and reply that follow in the same frame are handled in order, within one poll.
TEST_F(CallTest, RepliesAndPushedMessagesOfOneFrameAreHandledInOrder) {
    CHandle<LoggingMessageHandler> handler(new LoggingMessageHandler(log));
    nxe::CBigMessageQueue::instance()->registerHandler(77, handler);
    open("mixed", 1105);
    call(51, 1, "c1");
    call(52, 2, "c2");
    ASSERT_TRUE(logHas(4));
    EXPECT_EQ(log, (Log{"connected", "c1=10", "push 77 session 1105 targets 1 5 gold", "c2=20"}));
    // The connection stayed.
    call(53, 3, "c3");
    ASSERT_TRUE(logHas(5));
    EXPECT_EQ(log.back(), "c3=30");
    nxe::CBigMessageQueue::instance()->registerHandler(77, CHandle<nxf::IMessageHandler>());
}

// A call from the server finds no method names on the client, and an unknown kind is
// refused: either ends the connection, the rest of the frame is dropped, and the pending
// calls fail with 20005.
TEST_F(CallTest, ACallFromTheServerOrAnUnknownKindClosesTheConnection) {
    for (const char* kind : {"0", "2", "7"}) {
        SCOPED_TRACE(kind);
        log.clear();
        open(std::string("refused ") + kind, 1106);
        call(61, 1, "c1");
        call(62, 2, "c2");
        ASSERT_TRUE(logHas(4));
        EXPECT_EQ(log, (Log{"connected", "closed", "c1!20005 CConnectionClosedException",
                            "c2!20005 CConnectionClosedException"}));
        EXPECT_FALSE(session->getConnection());
        finish();
    }
}

// Calls made before the session has a connection start the connect; they leave when it
// comes up, the held reply call first, then the held one-way call.
TEST_F(CallTest, CallsMadeBeforeTheConnectionAreSentWhenItComesUp) {
    open("held", 1107, false);
    call(71, 7, "c1");
    oneWay(72, 8);
    EXPECT_TRUE(client()->getCommunicator()->isConnecting());
    ASSERT_TRUE(logHas(2));
    EXPECT_EQ(log, (Log{"connected", "c1=70"}));
}

TEST_F(CallTest, AConnectThatFailsFailsTheHeldCallsAtOnce) {
    // A port that was just free: nobody listens there.
    uint16_t port;
    {
        asio::ip::tcp::acceptor probe(nxf::CAsioService::instance(),
                                      asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        port = probe.local_endpoint().port();
    }
    endpoint = "127.0.0.1:" + std::to_string(port);
    event = new LoggingEvent(log);
    ASSERT_TRUE(nxe::CCommunicatorManager::instance()->createSession(1108, endpoint, session, event));
    call(81, 1, "c1");
    oneWay(82);
    call(83, 3, "c3");
    ASSERT_TRUE(logHas(3));
    EXPECT_EQ(log, (Log{"connect error", "c1!20004 CConnectionNotConnectException",
                        "c3!20004 CConnectionNotConnectException"}));
    reactor.offset += 5000;
    reactor.poll();
    EXPECT_EQ(log.size(), 3u);
    finish();
}
