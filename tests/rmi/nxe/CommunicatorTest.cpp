/*
 * Exercises the client's connection side with no server: endpoint text is split, a communicator
 * connects to a loopback port that refuses it, and sessions are created, shared and taken down
 * through the manager. The outcome of a connect is seen by polling the reactor, which the
 * communicator tests make first, and is read back from a recording event. The manager and channel
 * manager are shared instances that outlive a test, so the tests use different session ids and
 * endpoints and end by unregistering their sessions.
 */
#include "nxe/communicator/CCommunicator.h"
#include "nxe/communicator/CCommunicatorManager.h"
#include "nxe/communicator/CEndPointParser.h"
#include "nxe/outgoing/CChannelManager.h"
#include "nxe/session/CClientSession.h"
#include "nxf/net/CAsioService.h"
#include "nxf/net/SEndPoint.h"
#include "rmi/nxe/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <asio/ip/tcp.hpp>

using namespace nxe_test;
using nxf::CHandle;

namespace {

// Implements the interface directly instead of deriving from the default event, so reports are
// only recorded and no default handling runs alongside.
class RecordingEvent : public nxe::IRMIConnectionEvent {
public:
    void onConnected(const CHandle<nxe::CRMIConnection>&, const CHandle<nxe::CSession>&) override {
        ++connected;
    }
    void onClose(const CHandle<nxe::CRMIConnection>&) override { ++closed; }
    void onConnectError(const std::string& endpoint, const CHandle<nxe::CSession>&, int error) override {
        // Both vectors grow together, so the same index in each belongs to one failed connect.
        errors.push_back(error);
        endpoints.push_back(endpoint);
    }

    int connected = 0;
    int closed = 0;
    std::vector<int> errors;
    std::vector<std::string> endpoints;
};

// A local port that refuses connections: bound once, then let go.
std::string refusedEndpoint() {
    // Port 0 lets the system pick a free port, so no fixed number can clash with a running
    // service.
    asio::ip::tcp::acceptor acceptor(nxf::CAsioService::instance(),
                                     asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    // The port has to be read while the acceptor is open; once closed it has no local endpoint to
    // ask for.
    const unsigned short port = acceptor.local_endpoint().port();
    acceptor.close();
    return "127.0.0.1:" + std::to_string(port);
}

} // namespace

TEST(EndPointParser, SplitsAtTheFirstColon) {
    struct Case {
        const char* text;
        const char* host;
        const char* service;
    } cases[] = {
        {"game.example:4001", "game.example", "4001"},
        {"10.0.0.1", "10.0.0.1", ""},
        {"host:", "host", ""},
        {":4001", "", "4001"},
        {"a:1:2", "a", "1:2"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        nxf::SEndPoint record;
        nxe::CEndPointParser::parse(record, c.text);
        EXPECT_EQ(record.host, c.host) << c.text;
        EXPECT_EQ(record.service, c.service) << c.text;
        EXPECT_EQ(record.address, 0u);
        EXPECT_EQ(record.port, 0u);
    }
    // Without a colon the service is left as it was.
    nxf::SEndPoint record;
    // Only a preset value can show this, since the loop parses each case into a new record.
    record.service = "80";
    nxe::CEndPointParser::parse(record, "plain");
    EXPECT_EQ(record.host, "plain");
    EXPECT_EQ(record.service, "80");
}

TEST(Communicator, ConnectsOnceAtATimeAndStartsAfreshAfterAFailure) {
    FakeClockReactor reactor;
    CHandle<RecordingEvent> event(new RecordingEvent);
    CHandle<nxe::CCommunicator> communicator(new nxe::CCommunicator);
    communicator->setConnectionEvent(event);
    EXPECT_EQ(communicator->connect(), -1); // nothing to connect to
    EXPECT_FALSE(communicator->isConnecting());

    const std::string endpoint = refusedEndpoint();
    communicator->setEndpoint(endpoint);
    EXPECT_EQ(communicator->connect(), 0);
    EXPECT_TRUE(communicator->isConnecting());
    EXPECT_FALSE(communicator->isConnected());
    EXPECT_EQ(communicator->connect(), 0); // already under way: nothing new starts
    ASSERT_TRUE(reactor.pollUntil([&] { return !event->errors.empty(); }));
    // The condition is never true, so this just keeps polling for a while: had the repeated
    // connect started a second attempt, its error would arrive here and make the count 2.
    reactor.pollUntil([] { return false; }, 50);
    EXPECT_EQ(event->errors.size(), 1u);
    EXPECT_NE(event->errors[0], 0);
    EXPECT_EQ(event->endpoints[0], endpoint);
    EXPECT_FALSE(communicator->isConnecting());
    EXPECT_FALSE(communicator->isConnected());

    // The endpoint survives the failure, so connecting again needs no new setup; the second
    // refusal brings the error count from 1 to 2.
    EXPECT_EQ(communicator->connect(), 0);
    EXPECT_TRUE(communicator->isConnecting());
    ASSERT_TRUE(reactor.pollUntil([&] { return event->errors.size() == 2; }));
    EXPECT_EQ(event->connected, 0);

    // Closed, the connector can no longer connect and lets its back end go.
    communicator->close();
    EXPECT_EQ(communicator->connect(), -1);
    EXPECT_FALSE(communicator->isConnecting());
}

TEST(CommunicatorManager, SharesOneSessionPerEndpointAndKnowsSessionsById) {
    FakeClockReactor reactor;
    nxe::CCommunicatorManager* manager = nxe::CCommunicatorManager::instance();
    // Compared again after the inner block, whose end drops the handles held by this test.
    const int32_t sessionsBefore = liveCount("CSession");
    {
        CHandle<RecordingEvent> first(new RecordingEvent);
        CHandle<RecordingEvent> second(new RecordingEvent);
        const std::string endpoint = "127.0.0.1:9";
        CHandle<nxe::CSession> a;
        ASSERT_TRUE(manager->createSession(501, endpoint, a, first));
        // A borrowed pointer, valid while the handle a keeps the session.
        auto* client = dynamic_cast<nxe::CClientSession*>(a.get());
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(a->getScriptId(), 501);
        EXPECT_EQ(nxe::CChannelManager::instance()->find(501), a);
        CHandle<nxe::CCommunicator> communicator = client->getCommunicator();
        ASSERT_TRUE(communicator);
        EXPECT_EQ(communicator->getEndpoint(), endpoint);
        EXPECT_EQ(communicator->getSession(), a);

        // A second id on the same endpoint shares the communicator and its session, which
        // keeps the first connection event.
        CHandle<nxe::CSession> b;
        ASSERT_TRUE(manager->createSession(502, endpoint, b, second));
        EXPECT_EQ(b, a);
        EXPECT_EQ(communicator->getConnectionEvent().get(), first.get());
        // Success for id 502 does not register it: the shared session stays known under 501 alone.
        EXPECT_FALSE(nxe::CChannelManager::instance()->find(502));

        // A known id answers its session whatever the endpoint.
        CHandle<nxe::CSession> c;
        ASSERT_TRUE(manager->createSession(501, "127.0.0.1:10", c, second));
        EXPECT_EQ(c, a);

        CHandle<nxe::CCommunicator> removed;
        // Removing the endpoint does the whole teardown: it hands back the communicator, closes
        // the session, unregisters its id and cuts the communicator's link to it.
        EXPECT_TRUE(manager->remove(endpoint, removed));
        EXPECT_EQ(removed, communicator);
        EXPECT_TRUE(a->isClosed());
        EXPECT_FALSE(nxe::CChannelManager::instance()->find(501));
        EXPECT_FALSE(communicator->getSession());
        EXPECT_EQ(communicator->connect(), -1); // its back end is gone too
        EXPECT_FALSE(manager->remove(endpoint, removed));
    }
    // Session and communicator can reach each other, so the count returns to its start only if the
    // teardown left neither holding the other.
    EXPECT_EQ(liveCount("CSession"), sessionsBefore);
}

TEST(CommunicatorManager, CloseAllBreaksEveryCommunicatorsLinks) {
    FakeClockReactor reactor;
    nxe::CCommunicatorManager* manager = nxe::CCommunicatorManager::instance();
    CHandle<RecordingEvent> event(new RecordingEvent);
    CHandle<nxe::CSession> session;
    ASSERT_TRUE(manager->createSession(601, "127.0.0.1:11", session, event));
    // Taken before closeAll so that the communicator can still be examined once the manager has
    // dropped it.
    CHandle<nxe::CCommunicator> communicator =
        dynamic_cast<nxe::CClientSession*>(session.get())->getCommunicator();
    EXPECT_EQ(manager->closeAll(), 1);
    EXPECT_FALSE(communicator->getSession());
    CHandle<nxe::CCommunicator> removed;
    // The endpoint is already forgotten, so remove finds nothing and cannot close the session;
    // that takes the separate close below.
    EXPECT_FALSE(manager->remove("127.0.0.1:11", removed));
    // The session still knows its communicator; closing it lets both go.
    EXPECT_EQ(session->close(), 1);
    EXPECT_FALSE(nxe::CChannelManager::instance()->find(601));
}
