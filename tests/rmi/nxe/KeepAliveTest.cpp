#include "nxe/adapter/CObjectAdapter.h"
#include "nxe/communicator/CCommunicatorManager.h"
#include "nxe/keepactive/IKeepActiveImpl.h"
#include "nxe/outgoing/CChannelManager.h"
#include "rmi/nxe/EngineTestSupport.h"
#include "rmi/peer/PeerProcess.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace nxe_test;
using nxf::CHandle;

namespace {

// Kind 0, request id 0, flag 1, method 1, no arguments and no mask, in a group of one, in a frame.
const char* const kKeepAliveFrame = "100a00000009000000000000010100";

int keepAlives(const std::vector<std::string>& writes) {
    int count = 0;
    for (const std::string& packet : packetsOf(writes))
        if (methodOf(packet) == 1)
            ++count;
    return count;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(KeepAlive, SentOnlyWhenStrictlyMoreThanTheIntervalPassedSinceTheLastSend) {
    FakeClockReactor reactor;
    ClientRig rig(reactor);
    ASSERT_TRUE(rig.connection->onConnected());
    struct Check {
        int64_t offset;
        bool sent;
    } checks[] = {{9999, false}, {10000, false}, {10001, true}};
    for (const Check& check : checks) {
        rig.transport->writes.clear();
        rig.connection->handleTimeout(reactor.base + nxf::CInterval(check.offset), 1);
        rig.connection->flush();
        EXPECT_EQ(rig.transport->writes.size(), check.sent ? 1u : 0u) << check.offset;
    }
    ASSERT_EQ(rig.transport->writes.size(), 1u);
    EXPECT_EQ(hex(rig.transport->writes[0]), kKeepAliveFrame);
    // That write was stamped at offset 0 on the connection's clock: the interval starts
    // again from there.
    rig.transport->writes.clear();
    reactor.offset = 10000;
    rig.connection->flush();
    rig.sendOneWay(9);
    rig.connection->flush();
    rig.connection->handleTimeout(reactor.now() + nxf::CInterval(10000), 1);
    rig.connection->flush();
    EXPECT_EQ(keepAlives(rig.transport->writes), 0);
}

TEST(KeepAlive, TheConnectionsTimerSendsOnlyAfterSilence) {
    FakeClockReactor reactor;
    ClientRig silent(reactor);
    ClientRig busy(reactor);
    ASSERT_TRUE(silent.connection->onConnected());
    ASSERT_TRUE(busy.connection->onConnected());
    std::vector<int64_t> keepAliveWrites;
    for (int64_t offset = 1000; offset <= 60000; offset += 1000) {
        reactor.offset = offset;
        if (offset % 5000 == 0)
            busy.sendOneWay(7); // a call every 5 s: never silent for 10 s
        const size_t before = keepAlives(silent.transport->writes);
        reactor.poll();
        silent.connection->flushIfDue(reactor.now());
        busy.connection->flushIfDue(reactor.now());
        if (size_t(keepAlives(silent.transport->writes)) > before)
            keepAliveWrites.push_back(offset);
    }
    // The checks come due at 10 s, 20 s, ... and run at the first poll past each. At 11 s
    // the connection has been silent for 11 s; at 21 s its keep-alive is exactly 10 s old,
    // which is not more than the interval; at 31 s it is 20 s old.
    EXPECT_EQ(keepAliveWrites, (std::vector<int64_t>{11000, 31000, 51000}));
    EXPECT_EQ(keepAlives(busy.transport->writes), 0);
    EXPECT_GT(packetsOf(busy.transport->writes).size(), 10u);
}

TEST(KeepAlive, ServantAnswersMethodOneOnlyAndTheAdapterOffersItToUnknownIdentities) {
    CHandle<Engine::RMI::IKeepActiveImpl> servant(new Engine::RMI::IKeepActiveImpl);
    nxe::CContext context;
    nxe::SRMICallHeader header;
    nxf::CSerializeStream arguments;
    nxf::CSerializeStream reply;
    header.methodId = 1;
    EXPECT_EQ(servant->dispatch(context, header, arguments, reply), 0);
    header.methodId = 2;
    EXPECT_EQ(servant->dispatch(context, header, arguments, reply), 4);
    EXPECT_EQ(servant->getMethodNames().at(1), nxe::MethodNames("IKeepActive", "keepActive"));

    nxe::CObjectAdapter adapter;
    nxe::ObjectTable table;
    EXPECT_FALSE(adapter.getObjects("nobody", table));
    ASSERT_EQ(table.size(), 1u);
    EXPECT_NE(dynamic_cast<Engine::RMI::IKeepActive*>(table.at(1).get()), nullptr);
    nxe::MethodNames names("kept", "as is");
    EXPECT_FALSE(adapter.findMethodNames(1, names));
    EXPECT_EQ(names, nxe::MethodNames("kept", "as is"));

    adapter.addObject("game", 1, servant);
    EXPECT_TRUE(adapter.getObjects("game", table));
    EXPECT_EQ(table.at(1).get(), static_cast<nxe::CRMIObject*>(servant.get()));
    EXPECT_TRUE(adapter.findMethodNames(1, names));
    EXPECT_EQ(names, nxe::MethodNames("IKeepActive", "keepActive"));
}

// Over a real socket to the scripted peer: the peer checks the bytes of the first frame
// (an ordinary call, sent before any check came due) and of the keep-alive frame that
// follows the check, and that nothing else comes.
TEST(KeepAlive, PeerSeesTheKeepAliveFrameAfterTheSilence) {
    FakeClockReactor reactor;
    PeerProcess peer;
    ASSERT_TRUE(peer.start(readFile(VOSTEL_SOURCE_DIR "/tests/rmi/peer/keepalive_scenario.json")));
    const std::string endpoint = "127.0.0.1:" + std::to_string(peer.port());
    CHandle<nxe::CSession> session;
    CHandle<nxe::CRMIConnectionEvent> event(new nxe::CRMIConnectionEvent);
    ASSERT_TRUE(nxe::CCommunicatorManager::instance()->createSession(701, endpoint, session, event));
    auto* client = dynamic_cast<nxe::CClientSession*>(session.get());
    CHandle<nxe::CCommunicator> communicator = client->getCommunicator();
    ASSERT_EQ(communicator->connect(), 0);
    ASSERT_TRUE(reactor.pollUntil([&] { return communicator->isConnected(); }));

    reactor.offset = 10000;
    reactor.poll(); // the first check comes due only after 10 s
    nxe::CContext context;
    context.session = session;
    nxe::SRMICallHeader header;
    header.methodId = 7;
    CHandle<nxe::CRMIObjectBind> bind;
    nxf::CPoolHolder<nxf::CSerializeStream> call;
    nxe::COutgoing().perpareInvoke(context, *call, header, CHandle<nxe::CRMIObject>(), bind, 0);
    nxe::COutgoing().invoke(context, header, *call, bind);
    reactor.poll(); // the call's frame leaves
    reactor.offset = 20000;
    reactor.poll(); // the check finds 20 s since the connection last wrote: a keep-alive
    reactor.poll(); // and the next poll writes it
    EXPECT_TRUE(reactor.pollUntil([&] { return peer.exited(); }));
    EXPECT_TRUE(peer.finish()) << peer.output();
    ASSERT_TRUE(reactor.pollUntil([&] { return !session->getConnection(); }));

    CHandle<nxe::CCommunicator> removed;
    EXPECT_TRUE(nxe::CCommunicatorManager::instance()->remove(endpoint, removed));
}
