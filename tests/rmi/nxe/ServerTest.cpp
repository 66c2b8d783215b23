/*
 * Runs the server runtime inside the test process: its settings, real loopback connections, the
 * wait for a signal and the final release. The connection tests call init(), start a
 * LoopbackServer, create a client session for its endpoint and poll until both ends have reached
 * the expected state. Runtime objects are process-wide singletons, so the fixture releases the
 * reactor and the settings after each of its tests, and tests that use the object adapter release
 * it themselves. The release test runs in a child process, because it takes the whole runtime
 * down.
 */
#include "nxe/adapter/CObjectAdapter.h"
#include "nxe/communicator/CCommunicatorManager.h"
#include "nxe/config/CRMIConfig.h"
#include "nxe/keepactive/IKeepActive.h"
#include "nxe/outgoing/CChannelManager.h"
#include "nxe/session/CSessionManager.h"
#include "rmi/nxe/EngineTestSupport.h"
#include "rmi/nxe/LoopbackServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

using namespace nxe_test;
using nxf::CHandle;

namespace {

class CountingKeepActive : public Engine::RMI::IKeepActive {
public:
    void keepActive() override { ++calls; }
    int calls = 0;
};

class ServerTest : public ::testing::Test {
protected:
    // Without this, settings changed by one test, such as the idle timeout of INT32_MAX, would
    // still be there for the next one.
    void TearDown() override {
        nxf::CReactor::release();
        nxe::CRMIConfig::release();
    }
};

} // namespace

TEST_F(ServerTest, InitFixesTheSettings) {
    // Another test in the same process may have left a settings object behind; releasing it makes
    // instance() build one with the plain defaults.
    nxe::CRMIConfig::release();
    nxe::CRMIConfig* defaults = nxe::CRMIConfig::instance();
    EXPECT_EQ(defaults->getCallTimeout(), 10000);
    EXPECT_EQ(defaults->getFirstPacketWait(), 2000);
    EXPECT_EQ(defaults->getKeepAliveInterval(), 10000);
    EXPECT_EQ(defaults->getIdleTimeout(), 30000);
    EXPECT_EQ(defaults->getCloseDelay(), 1000);
    EXPECT_EQ(defaults->getSlowCallThreshold(), 0);

    EXPECT_EQ(nxe::CRMIServer::instance()->init(), 0);
    // init() changes three of the six values: first packet wait 2000 to 10000, idle timeout 30000
    // to 60000, slow call threshold 0 to 200. The other three keep their defaults.
    nxe::CRMIConfig* config = nxe::CRMIConfig::instance();
    EXPECT_EQ(config->getCallTimeout(), 10000);
    EXPECT_EQ(config->getFirstPacketWait(), 10000);
    EXPECT_EQ(config->getKeepAliveInterval(), 10000);
    EXPECT_EQ(config->getIdleTimeout(), 60000);
    EXPECT_EQ(config->getCloseDelay(), 1000);
    EXPECT_EQ(config->getSlowCallThreshold(), 200);
    EXPECT_EQ(nxe::CRMIServer::instance()->start(), 0);
    // The cast gives null for any other reactor implementation, so this pins the one in use after
    // start().
    EXPECT_NE(dynamic_cast<nxf::CAsioTimerReactorImpl*>(nxf::CReactor::instance()->impl()), nullptr);

    // The setter takes seconds and the getter returns milliseconds: 3 becomes 3000.
    config->setKeepAliveInterval(3);
    EXPECT_EQ(config->getKeepAliveInterval(), 3000);
    // 3000000 times 1000 is 3000000000, more than an int32_t can hold (2147483647), so the value
    // is capped and does not wrap to a negative timeout.
    config->setIdleTimeout(3000000);
    EXPECT_EQ(config->getIdleTimeout(), INT32_MAX);
    // Unlike the two setters above, this one stores its argument unscaled.
    config->setSlowCallThreshold(50);
    EXPECT_EQ(config->getSlowCallThreshold(), 50);
}

TEST_F(ServerTest, AServerOnTheEngineAcceptsOurClientAndTakesItsKeepAlive) {
    ASSERT_EQ(nxe::CRMIServer::instance()->init(), 0);
    // Earlier tests may have left objects alive, so the end of the test compares with these counts
    // and not with zero.
    const int32_t connectionsBefore = liveCount("CRMIConnection");
    const int32_t sessionsBefore = liveCount("CSession");
    CHandle<CountingKeepActive> servant(new CountingKeepActive);
    // The name must equal the one given to LoopbackServer below; it is how the accepted session
    // comes to hold this servant, under id 1.
    nxe::CObjectAdapter::instance()->addObject("game", 1, servant);
    {
        LoopbackServer server("game");
        const std::string endpoint = "127.0.0.1:" + std::to_string(server.port());
        CHandle<nxe::CSession> session;
        CHandle<nxe::CRMIConnectionEvent> event(new nxe::CRMIConnectionEvent);
        ASSERT_TRUE(nxe::CCommunicatorManager::instance()->createSession(801, endpoint, session, event));
        // A plain pointer that owns nothing: the session handle above keeps the object alive while
        // it is used.
        auto* client = dynamic_cast<nxe::CClientSession*>(session.get());
        CHandle<nxe::CCommunicator> communicator = client->getCommunicator();
        ASSERT_EQ(communicator->connect(), 0);
        // connect() returning 0 does not yet mean a connection. Both ends are awaited, because
        // front() below needs an accepted connection in the list.
        ASSERT_TRUE(pollUntil([&] { return communicator->isConnected() && !server.connections().empty(); }));

        // The accepted side has a registered server session holding the servant.
        CHandle<nxe::CRMIConnection> accepted = server.connections().front();
        CHandle<nxe::CSession> serverSession = accepted->getSession();
        ASSERT_TRUE(serverSession);
        EXPECT_FALSE(serverSession->isClient());
        EXPECT_EQ(nxe::CSessionManager::instance()->find(serverSession->getId()), serverSession);
        // Both sides are compared as CRMIObject pointers, since the address of a base part can
        // differ from that of the whole object.
        EXPECT_EQ(serverSession->findObject(1).get(), static_cast<nxe::CRMIObject*>(servant.get()));

        client->keepActive();
        ASSERT_TRUE(pollUntil([&] { return servant->calls == 1; }));
        // The keep-alive call arrived as a single frame, the first one counted on this connection.
        EXPECT_EQ(accepted->getFrameCount(), 1);

        // The client leaves: both ends see the connection end and their sessions go.
        CHandle<nxe::CCommunicator> removed;
        EXPECT_TRUE(nxe::CCommunicatorManager::instance()->remove(endpoint, removed));
        // Two links are awaited: connection to transport, and session to connection. Either one
        // left in place could keep its objects alive past the count check at the end.
        ASSERT_TRUE(pollUntil([&] { return !accepted->getImpl() && !serverSession->getConnection(); }));
        EXPECT_TRUE(serverSession->isClosed());
        EXPECT_FALSE(nxe::CSessionManager::instance()->find(serverSession->getId()));
        server.stop();
        server.forget();
        // The condition is always false, so this simply keeps polling until the limit of 50 and
        // lets work that is still queued finish.
        pollUntil([] { return false; }, 50);
    }
    nxe::CObjectAdapter::release();
    // Every connection <-> transport and session <-> connection link was broken.
    pollUntil([&] { return liveCount("CRMIConnection") == connectionsBefore; }, 2000);
    // The result of the poll above is not used; if it ran out of time, this comparison fails and
    // shows both counts.
    EXPECT_EQ(liveCount("CRMIConnection"), connectionsBefore);
    EXPECT_EQ(liveCount("CSession"), sessionsBefore);
}

TEST_F(ServerTest, AnIncomingCallWithoutNamesEndsTheConnection) {
    ASSERT_EQ(nxe::CRMIServer::instance()->init(), 0);
    {
        // No object was added under this name, unlike "game" in the test before.
        LoopbackServer server("anyone");
        const std::string endpoint = "127.0.0.1:" + std::to_string(server.port());
        CHandle<nxe::CSession> session;
        CHandle<nxe::CRMIConnectionEvent> event(new nxe::CRMIConnectionEvent);
        ASSERT_TRUE(nxe::CCommunicatorManager::instance()->createSession(802, endpoint, session, event));
        auto* client = dynamic_cast<nxe::CClientSession*>(session.get());
        ASSERT_EQ(client->getCommunicator()->connect(), 0);
        ASSERT_TRUE(pollUntil([&] { return session->getConnection() && !server.connections().empty(); }));
        // The object adapter knows no method names: the server refuses the call.
        client->keepActive();
        ASSERT_TRUE(pollUntil([&] { return !session->getConnection(); }));
        // Losing the connection does not close a client session; it stays registered until the
        // remove() below.
        EXPECT_FALSE(session->isClosed());
        CHandle<nxe::CCommunicator> removed;
        EXPECT_TRUE(nxe::CCommunicatorManager::instance()->remove(endpoint, removed));
        server.stop();
        server.forget();
        pollUntil([] { return false; }, 50);
    }
    nxe::CObjectAdapter::release();
}

TEST(ServerSignals, WaitForSignalReturnsOnSigusr1) {
    // The wait blocks its caller, so it gets a thread of its own and the main thread sends the
    // signal.
    std::thread waiter([] { EXPECT_EQ(nxe::CRMIServer::instance()->waitForSignal(), 0); });
    // The signal may go only once the handler is in place.
    struct sigaction current = {};
    // With a null second argument sigaction() only reads the current handler. The loop looks up to
    // 5000 times, 1 ms apart, so it gives up after roughly five seconds. Sent too early, SIGUSR1
    // would take its default action and end the whole test process.
    for (int i = 0; i < 5000; ++i) {
        sigaction(SIGUSR1, nullptr, &current);
        if (current.sa_handler != SIG_DFL)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(current.sa_handler, SIG_DFL);
    // Signal numbers depend on the platform; 10 is the value on Linux for x86 and ARM.
    EXPECT_EQ(SIGUSR1, 10);
    kill(getpid(), SIGUSR1);
    // Joining makes sure the expectation inside the thread has run before the test ends.
    waiter.join();
}

// The "threadsafe" style starts the test binary afresh for the child, so the child has no threads
// or singletons from earlier tests, and releasing the runtime there leaves this process untouched.
// The session handle is reset before stop() and release(), so that the test itself holds no
// session during the teardown. Exit code 0 means the stream pool was closed, 3 that it was still
// open.
TEST(ServerRelease, FreesTheRuntimeAndItsPools) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            nxe::CRMIServer* server = nxe::CRMIServer::instance();
            server->init();
            CHandle<nxe::CSession> session;
            CHandle<nxe::CRMIConnectionEvent> event(new nxe::CRMIConnectionEvent);
            nxe::CCommunicatorManager::instance()->createSession(901, "127.0.0.1:9", session, event);
            session.reset();
            server->stop();
            server->release();
            // The leak check at exit sees whether anything was left behind.
            std::exit(nxf::CObjectPool<nxf::CSerializeStream>::instance().isClosed() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}
