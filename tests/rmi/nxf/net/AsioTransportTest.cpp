/*
 * Runs the Asio network back end against a peer process on the loopback address. Each test hands
 * the peer a JSON list of steps, connects through a TestConnector and then polls until an expected
 * state is reached; nothing is reported to the handlers outside a poll. The fixture compares
 * object counters before and after each test, so a handle left in a cycle fails the test that made
 * it. Log lines are captured to tell receive errors from refusals.
 */
#include "TransportTestSupport.h"

#include "rmi/nxf/logger/LoggerCapture.h"
#include "rmi/peer/PeerProcess.h"
#include "rmi/nxf/protocol/ProtocolTestSupport.h"

#include "nxf/net/CASIONetConnectionImpl.h"
#include "nxf/protocol/CNxfGroupProtocol.h"
#include "nxf/protocol/CNxfProtocol.h"
#include "nxf/protocol/CTGWNxfProtocol.h"

#include <gtest/gtest.h>

#include <asio/ip/tcp.hpp>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

using namespace nxf;

namespace {

// 524288 bytes; the peer scripts spell this limit out in decimal, so both have to change together.
constexpr int32_t kFrame = 0x80000;

CNxfProtocol* plainFrames() {
    return new CNxfProtocol(kFrame, kFrame, false, 4096, false);
}

CNxfGroupProtocol* plainGroup() {
    return new CNxfGroupProtocol(0x40000, plainFrames(), 0, 0);
}

// The forward host is set before the frames are wrapped, because the gateway header sent ahead of
// the first frame names it.
CNxfGroupProtocol* gatewayGroup(const std::string& endpoint) {
    auto* frames = new CTGWNxfProtocol(kFrame, kFrame, false, 4096, true);
    frames->setForwardHost(endpoint);
    return new CNxfGroupProtocol(0x40000, frames, 0, 0);
}

// Takes the steps as comma-separated objects without the surrounding brackets, which are added
// here.
std::string script(const std::string& steps) {
    return R"({"timeout": 10, "steps": [)" + steps + "]}";
}

class AsioTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        PollWatch::strayCallbacks() = 0;
        // Remembered per test, since the counters cover the whole process and may not be at zero.
        _connectionsBefore = counterValue("CASIONetConnectionImpl");
        _sharedBefore = counterValue("CRefShared");
    }

    void TearDown() override {
        // This list holds references to connections, so it has to be emptied before the counters
        // are compared.
        poller.flushing.clear();
        for (auto& connector : _connectors) {
            // A handle of its own keeps the connection alive while the connector's is reset
            // further down.
            if (CHandle<TestConnection> connection = connector->connection) {
                CHandle<INetConnectionImpl> impl = connection->getImpl();
                // A back end without a handler has already been shut down, and waiting for its end
                // would only run into the time limit.
                if (impl && impl->getHandler()) {
                    connection->close();
                    poller.pollUntil([&] { return connection->ended(); }, 2000);
                }
                // The connection holds its back end and the back end holds its handler; cutting
                // one side lets both go.
                connection->setImpl(CHandle<INetConnectionImpl>());
                connector->connection.reset();
            }
            connector->close();
        }
        _connectors.clear();
        // Every socket, handler and back end this test made has gone.
        EXPECT_TRUE(poller.pollUntil(
            [&] { return counterValue("CASIONetConnectionImpl") == _connectionsBefore; }, 3000));
        // Checked after the wait above, because operations still under way keep references until a
        // poll has run their completion.
        EXPECT_EQ(counterValue("CRefShared"), _sharedBefore);
        EXPECT_EQ(PollWatch::strayCallbacks(), 0) << "a callback came from outside the poll";
    }

    CHandle<TestConnector> makeConnector(CProtocol* prototype) {
        CHandle<TestConnector> connector(new TestConnector(prototype));
        // Listed so that TearDown also cleans up after a test that stops at a failed ASSERT.
        _connectors.push_back(connector);
        return connector;
    }

    // Starts the peer and connects to it; the connection is the connector's.
    CHandle<TestConnection> connectToPeer(TestConnector& connector, PeerProcess& peer,
                                          const std::string& steps) {
        EXPECT_TRUE(peer.start(script(steps)));
        // 0 means only that the attempt has started. Its outcome comes during a poll, either as a
        // connection or as an entry in errors.
        EXPECT_EQ(connector.connectTo("127.0.0.1", std::to_string(peer.port())), 0);
        EXPECT_TRUE(poller.pollUntil([&] { return connector.connection || !connector.errors.empty(); }));
        EXPECT_TRUE(connector.errors.empty());
        if (connector.connection)
            poller.flushing.push_back(connector.connection);
        // Empty when connecting failed, so callers check it before they use it.
        return connector.connection;
    }

    // Compares the beginning only, since the rest of such a line can hold an address or a system
    // error text.
    bool logged(const std::string& prefix) const {
        for (const std::string& line : log.lines())
            if (line.compare(0, prefix.size(), prefix) == 0)
                return true;
        return false;
    }

    // Declared before the poller and so destroyed after it, which keeps the capture installed
    // until the poller has gone.
    LoggerCapture log;
    NetworkPoller poller;

private:
    std::vector<CHandle<TestConnector>> _connectors;
    int32_t _connectionsBefore = 0;
    int32_t _sharedBefore = 0;
};

TEST_F(AsioTransportTest, PlainFramingSendsGroupsOnTheNextPollAndReadsUntilThePeerCloses) {
    PeerProcess peer;
    auto connector = makeConnector(plainGroup());
    auto connection = connectToPeer(*connector, peer, R"(
        {"op": "accept"},
        {"op": "expect_frame", "group": ["414243", {"pattern": 300}]},
        {"op": "send_frames", "frames": [{"group": ["01"]}, {"group": ["0203", {"fill": 9, "size": 400}]}]},
        {"op": "expect_frame", "group": ["44"]},
        {"op": "close"})");
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->connected, 1);
    EXPECT_TRUE(connection->isClient());

    const int32_t writesBefore = counterValue("CASIONetConnectionImpl Message_Block Send");
    EXPECT_TRUE(connection->sendPacket("ABC"));
    EXPECT_TRUE(connection->sendPacket(patternBytes(300)));
    // sendPacket only queues; bytes are counted once a poll has written them.
    EXPECT_EQ(connection->getSendSize(), 0);
    // One poll flushes both packets as one frame in one write.
    const int64_t frameSize = 5 + 4 + 5 + 300;
    EXPECT_TRUE(poller.pollUntil([&] { return connection->getSendSize() == frameSize; }));
    EXPECT_EQ(counterValue("CASIONetConnectionImpl Message_Block Send"), writesBefore + 1);

    ASSERT_TRUE(poller.pollUntil([&] { return connection->packets.size() == 3; }));
    EXPECT_EQ(connection->packets,
              (std::vector<std::string>{hexBytes("01"), hexBytes("0203"), std::string(400, 9)}));
    // Three packets came in two frames; the frame count must not follow the number of packets.
    EXPECT_EQ(connection->protocol->getFrameCount(), 2);
    // Counts headers and lengths too: 7 bytes for the first frame and 5 + 3 + 405 for the second,
    // 420 together.
    EXPECT_EQ(connection->getRecvSize(), 5 + 2 + 5 + 3 + 5 + 400);

    EXPECT_TRUE(connection->sendPacket("D"));
    ASSERT_TRUE(poller.pollUntil([&] { return connection->ended(); }));
    // The end is reported exactly once, with code 0, even though the read error was logged.
    EXPECT_EQ(connection->disconnects, std::vector<int>{0});
    EXPECT_TRUE(logged("tam recv data error:"));
    EXPECT_TRUE(logged("tam to connect host:127.0.0.1"));
    EXPECT_FALSE(connection->getImpl());
    EXPECT_TRUE(peer.finish()) << peer.output();
}

TEST_F(AsioTransportTest, GatewayFramingSendsTheHeaderOnceBeforeTheFirstFrame) {
    PeerProcess peer;
    auto connector = makeConnector(gatewayGroup("game.test:7001"));
    auto connection = connectToPeer(*connector, peer, R"(
        {"op": "accept"},
        {"op": "expect_gateway", "endpoint": "game.test:7001"},
        {"op": "expect_frame", "group": ["41"]},
        {"op": "expect_frame", "group": ["42", "43"]},
        {"op": "send_frame", "group": ["6f6b"]},
        {"op": "expect_close"})");
    ASSERT_TRUE(connection);
    connection->sendPacket("A");
    const int64_t first = 29 + 11 + 5 + 2;
    // Waiting here puts A in a frame of its own; packets queued before the same poll share one, as
    // B and C do below.
    EXPECT_TRUE(poller.pollUntil([&] { return connection->getSendSize() == first; }));
    connection->sendPacket("B");
    connection->sendPacket("C");
    // Only 9 more bytes: a 5-byte frame header and twice 1 + 1. A repeated gateway header would
    // overshoot this sum.
    EXPECT_TRUE(poller.pollUntil([&] { return connection->getSendSize() == first + 5 + 4; }));
    ASSERT_TRUE(poller.pollUntil([&] { return connection->packets.size() == 1; }));
    EXPECT_EQ(connection->packets[0], "ok");

    // Closing from this side ends the read with the cancellation.
    connection->close();
    ASSERT_TRUE(poller.pollUntil([&] { return connection->ended(); }));
    EXPECT_EQ(connection->disconnects, std::vector<int>{0});
    EXPECT_TRUE(peer.finish()) << peer.output();
}

TEST_F(AsioTransportTest, FramesCutAtEveryByteBoundaryAndTwoInOneReadArriveWhole) {
    // 11 bytes: the 5-byte header, 1 + 3 for ABC and 1 + 1 for D. The loop below therefore makes
    // ten frames, cut after byte 1 up to byte 10, both inside the header and inside the packets.
    const std::string frame = frameBytes(groupEntry("ABC") + groupEntry("D"));
    std::string steps = R"({"op": "accept"})";
    for (size_t cut = 1; cut < frame.size(); ++cut)
        steps += R"(, {"op": "send_frame", "group": ["414243", "44"], "gap_ms": 3, "cuts": [)" +
                 std::to_string(cut) + "]}";
    steps += R"(, {"op": "send_frames", "frames": [{"group": ["45"]}, {"group": ["46", "47"]}]})";
    // The last frame has an empty payload. It must pass without yielding a packet, so the expected
    // list ends with H.
    steps += R"(, {"op": "send_frames", "frames": [{"group": ["48"]}, {"payload": ""}], "cut_every": 1,
                   "gap_ms": 1})";
    // Even an aborted connection is reported as a single disconnect with code 0.
    steps += R"(, {"op": "close", "abort": true})";

    PeerProcess peer;
    auto connector = makeConnector(plainGroup());
    auto connection = connectToPeer(*connector, peer, steps);
    ASSERT_TRUE(connection);
    ASSERT_TRUE(poller.pollUntil([&] { return connection->ended(); }));

    std::vector<std::string> wanted;
    for (size_t cut = 1; cut < frame.size(); ++cut) {
        wanted.push_back("ABC");
        wanted.push_back("D");
    }
    for (const char* packet : {"E", "F", "G", "H"})
        wanted.push_back(packet);
    EXPECT_EQ(connection->packets, wanted);
    EXPECT_EQ(connection->disconnects, std::vector<int>{0});
    EXPECT_TRUE(peer.finish()) << peer.output();
}

TEST_F(AsioTransportTest, FrameLimitIsInclusiveBothWays) {
    PeerProcess peer;
    // Without the group layer a frame's payload is the packet itself, so the limit can be hit to
    // the byte.
    auto connector = makeConnector(plainFrames());
    auto connection = connectToPeer(*connector, peer, R"(
        {"op": "accept"},
        {"op": "send_frame", "payload": {"pattern": 524288}},
        {"op": "expect_frame", "payload": {"pattern": 524288}},
        {"op": "expect_frame", "payload": "4d"},
        {"op": "send_frame", "payload": "", "length": 524289},
        {"op": "expect_close"})");
    ASSERT_TRUE(connection);
    ASSERT_TRUE(poller.pollUntil([&] { return connection->packets.size() == 1; }));
    // Compared inside EXPECT_TRUE so that a mismatch does not print half a megabyte.
    EXPECT_TRUE(connection->packets[0] == patternBytes(kFrame));

    const std::string payload = patternBytes(kFrame + 1);
    EXPECT_TRUE(connection->protocol->sendData(payload.data(), kFrame, connection.get(), nullptr));
    // Refused without harming the connection: the peer expects M directly after the frame of full
    // size.
    EXPECT_FALSE(connection->protocol->sendData(payload.data(), kFrame + 1, connection.get(), nullptr));
    EXPECT_TRUE(connection->sendPacket("M"));

    // The peer's 0x80001 header is refused as soon as it is complete.
    ASSERT_TRUE(poller.pollUntil([&] { return connection->ended(); }));
    EXPECT_EQ(connection->disconnects, std::vector<int>{0});
    EXPECT_EQ(connection->packets.size(), 1u);
    // A frame over the limit ends the connection by refusal, which is not logged as a receive
    // error.
    EXPECT_FALSE(logged("tam recv data error:"));
    EXPECT_TRUE(peer.finish()) << peer.output();
}

TEST_F(AsioTransportTest, BadFlagByteOrRefusedBytesEndTheConnection) {
    struct Case {
        const char* name;
        bool refuseBytes;
        std::vector<std::string> packets;
    };
    // Flag 32 is 0x20 and passes, while 17 is 0x11 and is refused. Both frames are sent together,
    // and the good one in front must still be delivered.
    for (const Case& c :
         {Case{"flag 0x11 after a 0x20 frame", false, {"A"}}, Case{"bytes refused", true, {}}}) {
        SCOPED_TRACE(c.name);
        PeerProcess peer;
        auto connector = makeConnector(plainGroup());
        // Set before connecting, because the first frames may arrive as soon as the connection is
        // up.
        connector->refuseBytes = c.refuseBytes;
        auto connection = connectToPeer(*connector, peer, R"(
            {"op": "accept"},
            {"op": "send_frames", "frames": [{"group": ["41"], "flag": 32}, {"group": ["42"], "flag": 17}]},
            {"op": "expect_close"})");
        ASSERT_TRUE(connection);
        ASSERT_TRUE(poller.pollUntil([&] { return connection->ended(); }));
        EXPECT_EQ(connection->packets, c.packets);
        EXPECT_EQ(connection->disconnects, std::vector<int>{0});
        // A refusal is not a receive error.
        EXPECT_FALSE(logged("tam recv data error:"));
        EXPECT_TRUE(peer.finish()) << peer.output();
    }
}

TEST_F(AsioTransportTest, UnresolvableAndRefusedAddressesEndInConnectErrors) {
    // An invalid name fails in the local resolver, without a query on the network; an
    // empty host or service fails alike instead of meaning this machine or port 0.
    for (const auto& [host, service] : std::vector<std::pair<std::string, std::string>>{
             {"gx..invalid", "7001"}, {"", "7001"}, {"127.0.0.1", ""}}) {
        SCOPED_TRACE(host + ":" + service);
        auto unresolvable = makeConnector(plainGroup());
        EXPECT_EQ(unresolvable->connectTo(host, service), 0);
        // Even an empty host or service is not reported from within connectTo; the error waits for
        // a poll.
        EXPECT_TRUE(unresolvable->errors.empty());
        ASSERT_TRUE(poller.pollUntil([&] { return !unresolvable->errors.empty(); }));
        EXPECT_NE(unresolvable->errors[0], 0);
        EXPECT_FALSE(unresolvable->connection);
    }
    EXPECT_TRUE(logged("tam to connect error:"));

    int freePort;
    {
        // Binding to port 0 lets the system choose a free port. The acceptor closes at the end of
        // this block, so nobody listens there and the connect is refused.
        asio::io_context scratch;
        asio::ip::tcp::acceptor probe(scratch,
                                      asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        freePort = probe.local_endpoint().port();
    }
    auto refused = makeConnector(plainGroup());
    EXPECT_EQ(refused->connectTo("127.0.0.1", std::to_string(freePort)), 0);
    ASSERT_TRUE(poller.pollUntil([&] { return !refused->errors.empty(); }));
    EXPECT_EQ(refused->errors, std::vector<int>{ECONNREFUSED});
    EXPECT_TRUE(logged("tam connect error:"));
    EXPECT_FALSE(refused->connection);
}

TEST_F(AsioTransportTest, SocketThatCannotBePreparedIsAConnectError) {
    // Stands in for a socket whose options cannot be set: open() throws where the real one would
    // prepare it.
    class FailingOpen : public CASIONetConnectionImpl {
    public:
        using CASIONetConnectionImpl::CASIONetConnectionImpl;
        void open() override {
            throw std::system_error(std::make_error_code(std::errc::bad_file_descriptor), "set_option");
        }
    };
    auto connector = makeConnector(plainGroup());
    CHandle<CASIONetConnectionImpl> failing(new FailingOpen(CAsioService::instance()));
    // onConnection is called directly here, so the test marks the call as part of a poll;
    // otherwise the callbacks would be counted as stray and TearDown would fail.
    PollWatch::inPoll() = true;
    connector->backEnd()->onConnection(failing);
    PollWatch::inPoll() = false;
    EXPECT_EQ(connector->errors, std::vector<int>{EBADF});
    EXPECT_TRUE(logged("tam connect error:set_option"));
    // Neither side holds the other any more.
    EXPECT_FALSE(failing->getHandler());
    ASSERT_TRUE(connector->connection);
    // The one reference left is the connector's own; a second would mean that the failed back end
    // still holds its handler.
    EXPECT_EQ(connector->connection->refCount(), 1);
    EXPECT_EQ(connector->connection->connected, 0);
}

TEST_F(AsioTransportTest, SendsFollowOneAnotherInOrderAndNeedAHandler) {
    PeerProcess peer;
    auto connector = makeConnector(plainGroup());
    auto connection = connectToPeer(*connector, peer, R"(
        {"op": "accept"},
        {"op": "expect_bytes", "data": {"concat": [{"text": "first"}, {"pattern": 70000}, {"text": "third"}]}},
        {"op": "expect_close"})");
    ASSERT_TRUE(connection);
    // Held by the test, which goes on using the back end after its handler has been taken away.
    CHandle<INetConnectionImpl> impl = connection->getImpl();
    const int32_t writesBefore = counterValue("CASIONetConnectionImpl Message_Block Send");
    const std::string second = patternBytes(70000);
    // Sent through the back end itself, past the protocol, so the peer expects the bare bytes
    // without any frame header.
    EXPECT_EQ(impl->send("first", 5), 0);
    EXPECT_EQ(impl->send(second.data(), int32_t(second.size())), 0);
    EXPECT_EQ(impl->send("third", 5), 0);
    // One write in flight; the other two wait for it.
    EXPECT_EQ(counterValue("CASIONetConnectionImpl Message_Block Send"), writesBefore + 1);
    EXPECT_TRUE(poller.pollUntil([&] { return impl->getSendSize() == 70010; }));
    // One write for each send: waiting buffers go out one after another and are not merged. The
    // total of 70010 is 5 + 70000 + 5.
    EXPECT_EQ(counterValue("CASIONetConnectionImpl Message_Block Send"), writesBefore + 3);

    // Without a handler the socket closes itself and refuses the bytes.
    impl->setHandler(CHandle<INetConnection>());
    EXPECT_EQ(impl->send("late", 4), -1);
    EXPECT_TRUE(poller.pollUntil([&] { return peer.exited(); }));
    EXPECT_TRUE(peer.finish()) << peer.output();
    // The handler was detached before the socket closed, so it is not told about the end.
    EXPECT_TRUE(connection->disconnects.empty());
}

TEST_F(AsioTransportTest, DeclinedConnectionsAreClosed) {
    struct Case {
        const char* name;
        bool accept;
        bool keep;
    };
    // The owner can turn a connection down before it is set up, or the handler can do so in its
    // connect callback. The peer must see the socket close either way.
    for (const Case& c : {Case{"owner declines", false, true}, Case{"handler declines", true, false}}) {
        SCOPED_TRACE(c.name);
        PeerProcess peer;
        // Started by hand, since connectToPeer would wait for a connection that the first case
        // does not produce.
        ASSERT_TRUE(peer.start(script(R"({"op": "accept"}, {"op": "expect_close"})")));
        auto connector = makeConnector(plainGroup());
        connector->accept = c.accept;
        connector->keepOnConnect = c.keep;
        connector->connectTo("127.0.0.1", std::to_string(peer.port()));
        EXPECT_TRUE(poller.pollUntil([&] { return peer.exited(); }));
        EXPECT_TRUE(peer.finish()) << peer.output();
        if (connector->connection) {
            // Reached when the handler declined: it was told about the connection once and then
            // detached from the back end.
            EXPECT_EQ(connector->connection->connected, 1);
            EXPECT_FALSE(connector->connection->getImpl()->getHandler());
        }
        EXPECT_TRUE(connector->errors.empty());
    }
}

TEST_F(AsioTransportTest, ConnectorClosedWhileConnectingDropsTheOutcome) {
    PeerProcess peer;
    ASSERT_TRUE(peer.start(script(R"({"op": "accept"}, {"op": "expect_close"})")));
    // Not made through makeConnector, whose list would hold a second reference and spoil the count
    // checked at the end.
    CHandle<TestConnector> connector(new TestConnector(plainGroup()));
    EXPECT_EQ(connector->connectTo("127.0.0.1", std::to_string(peer.port())), 0);
    // No poll has run since connectTo, so whatever the attempt leads to arrives at a connector
    // that is already closed.
    connector->close();
    EXPECT_EQ(connector->connectTo("127.0.0.1", std::to_string(peer.port())), -1);
    EXPECT_EQ(connector->init(), -1);
    // The socket may well get connected, but it has to be closed again, which the peer waits for.
    EXPECT_TRUE(poller.pollUntil([&] { return peer.exited(); }));
    EXPECT_TRUE(peer.finish()) << peer.output();
    EXPECT_FALSE(connector->connection);
    EXPECT_TRUE(connector->errors.empty());
    // The pending attempt has let go of the connector as well.
    EXPECT_EQ(connector->refCount(), 1);
}

TEST_F(AsioTransportTest, BackEndSettingsAndAddresses) {
    CHandle<CASIONetConnectionImpl> connection(new CASIONetConnectionImpl(CAsioService::instance()));
    EXPECT_EQ(connection->readSize(), 4096);
    // None of these is above the current 4096, and none may change it; the larger 16384 below is
    // taken.
    for (int32_t ignored : {4096, 4095, 100, 0, -1})
        connection->setReadSize(ignored);
    EXPECT_EQ(connection->readSize(), 4096);
    connection->setReadSize(16384);
    EXPECT_EQ(connection->readSize(), 16384);
    EXPECT_EQ(connection->sendBufferSize(), 65536);
    connection->setSendBufferSize(1048576);
    EXPECT_EQ(connection->sendBufferSize(), 1048576);

    SEndPoint local;
    SEndPoint remote;
    // On a socket that was never connected this leaves both end points empty and does not throw.
    connection->getAddresses(local, remote);
    EXPECT_TRUE(local.host.empty() && local.service.empty() && remote.host.empty() && remote.service.empty());
    EXPECT_EQ(local.address, 0u);
    EXPECT_EQ(remote.port, 0);
    // There is no handler yet, so the bytes are refused and do not count as sent.
    EXPECT_EQ(connection->send("x", 1), -1);
    EXPECT_EQ(connection->getSendSize(), 0);
}

TEST_F(AsioTransportTest, ReactorStopStopsTheServiceAndTheNextPollRestartsIt) {
    poller.reactor.stop();
    EXPECT_TRUE(CAsioService::instance().stopped());
    // A stopped Asio service runs nothing until it is restarted, so the poll has to do that before
    // it can deliver again.
    poller.pollOnce();
    EXPECT_FALSE(CAsioService::instance().stopped());
}

} // namespace
