/*
 * Calls the connected, connect-failed and disconnected handlers of a client session by hand and
 * checks what becomes of calls that were held or still waiting for a reply. A FakeClockReactor
 * comes first and a ClientRig is built on it: the rig's connection reads the reactor's clock by
 * reference, so the reactor must outlive the rig. Time moves only when a test sets reactor.offset,
 * and due timers run only in reactor.poll(). Sent bytes end up in the fake transport's writes,
 * failures in the RecordingCallback.
 */
#include "nxe/incoming/CIncomming.h"
#include "rmi/nxe/EngineTestSupport.h"

#include "nxf/base/ExceptionCodes.h"

#include <gtest/gtest.h>

using namespace nxe_test;
using nxf::CHandle;

TEST(ConnectionEvents, CallsMadeWhileConnectingAreHeldThenSentInOrderWhenTheConnectionComesUp) {
    FakeClockReactor reactor;
    ClientRig rig(reactor);
    rig.communicator->setConnecting(true); // a connect is under way: calls wait for it
    CHandle<RecordingCallback> callback(new RecordingCallback);
    rig.sendCall(21, callback);
    rig.sendOneWay(22);
    rig.sendCall(23, callback);
    EXPECT_TRUE(rig.transport->writes.empty());

    ASSERT_TRUE(rig.connection->onConnected());
    EXPECT_EQ(rig.session->getConnection().get(), rig.connection.get());
    EXPECT_FALSE(rig.communicator->isConnecting());
    EXPECT_TRUE(rig.communicator->isConnected());
    // Flushed before writes is read, so that nothing is left in the connection's buffer. packetsOf
    // then splits the group frames, so the count below is of calls, not of socket writes.
    rig.connection->flush();
    const std::vector<std::string> packets = packetsOf(rig.transport->writes);
    ASSERT_EQ(packets.size(), 3u);
    // Held replies in request-id order, then the one-way call.
    EXPECT_EQ(methodOf(packets[0]), 21);
    EXPECT_EQ(requestIdOf(packets[0]), 1);
    EXPECT_EQ(methodOf(packets[1]), 23);
    EXPECT_EQ(requestIdOf(packets[1]), 2);
    EXPECT_EQ(methodOf(packets[2]), 22);
    // Request ids count only calls with a callback: 21 gets 1 and 23 gets 2, while the one-way 22
    // carries 0. The calls made as 21, 22, 23 therefore leave as 21, 23, 22.
    EXPECT_EQ(requestIdOf(packets[2]), 0);
    EXPECT_TRUE(callback->codes.empty());
}

TEST(ConnectionEvents, HeldCallsThatCannotBeWrittenFailWithTheWriteError) {
    FakeClockReactor reactor;
    ClientRig rig(reactor, new RefusingProtocol);
    rig.communicator->setConnecting(true);
    CHandle<RecordingCallback> callback(new RecordingCallback);
    rig.sendCall(31, callback);
    rig.sendOneWay(32);
    rig.sendCall(33, callback);
    // Coming up still succeeds when no held call can be written; the failures reach the callbacks
    // instead.
    ASSERT_TRUE(rig.connection->onConnected());
    // Calls 31 and 33 share the callback, hence two entries; the one-way 32 has no callback to
    // tell.
    EXPECT_EQ(callback->codes, (std::vector<int32_t>{nxf::kCodeConnectionWrite, nxf::kCodeConnectionWrite}));
    EXPECT_EQ(callback->texts[0], "CConnectionWriteException");
}

TEST(ConnectionEvents, AFailedConnectFailsTheHeldReplyCallsOnly) {
    FakeClockReactor reactor;
    ClientRig rig(reactor);
    rig.communicator->setConnecting(true);
    CHandle<RecordingCallback> callback(new RecordingCallback);
    rig.sendCall(41, callback);
    rig.sendOneWay(42);
    rig.communicator->onConnectError(111, 0);
    EXPECT_EQ(callback->codes, (std::vector<int32_t>{nxf::kCodeConnectionNotConnect}));
    EXPECT_EQ(callback->texts[0], "CConnectionNotConnectException");
    EXPECT_FALSE(rig.communicator->isConnecting());
    EXPECT_FALSE(rig.communicator->isConnected());
    // The call is gone: its time-out finds nothing to report.
    reactor.offset = 20000;
    reactor.poll();
    // 20 s is past the 10 s limit, so a record still registered would add a second code here.
    EXPECT_EQ(callback->codes.size(), 1u);
}

TEST(ConnectionEvents, AHeldCallTimesOutWhenNoConnectComes) {
    FakeClockReactor reactor;
    ClientRig rig(reactor);
    rig.communicator->setConnecting(true);
    CHandle<RecordingCallback> callback(new RecordingCallback);
    rig.sendCall(51, callback);
    // A timer is due once its time has passed: 10 s after the call, at the next millisecond.
    reactor.offset = 10000;
    reactor.poll();
    EXPECT_TRUE(callback->codes.empty());
    reactor.offset = 10001;
    reactor.poll();
    // The limit runs from the moment the call is made, so a call that was never written expires
    // too.
    EXPECT_EQ(callback->codes, (std::vector<int32_t>{nxf::kCodeTimeOut}));
}

TEST(ConnectionEvents, TheConnectionsEndFailsEveryPendingCallOnceInIdOrder) {
    FakeClockReactor reactor;
    ClientRig rig(reactor);
    ASSERT_TRUE(rig.connection->onConnected());
    std::vector<CHandle<RecordingCallback>> callbacks;
    for (int i = 0; i < 3; ++i) {
        callbacks.emplace_back(new RecordingCallback);
        rig.sendCall(60 + i, callbacks.back());
    }
    // The second call was answered (its time-out cancelled) before the end.
    CHandle<nxe::CRMIObjectBind> taken;
    // Ids start at 1, so id 2 is callbacks[1]. Taking its record off the session leaves only 1 and
    // 3 to be failed.
    ASSERT_TRUE(nxe::CIncomming().prepareIncomming(rig.session, 2, taken));

    rig.connection->onDisconnect(0);
    EXPECT_FALSE(rig.session->getConnection());
    // Losing the connection only detaches it; the session itself stays open.
    EXPECT_FALSE(rig.session->isClosed());
    EXPECT_FALSE(rig.connection->getImpl());
    EXPECT_EQ(rig.transport->closes, 1);
    EXPECT_EQ(callbacks[0]->codes, (std::vector<int32_t>{nxf::kCodeConnectionClosed}));
    EXPECT_TRUE(callbacks[1]->codes.empty());
    EXPECT_EQ(callbacks[2]->codes, (std::vector<int32_t>{nxf::kCodeConnectionClosed}));
    reactor.offset = 30000;
    reactor.poll();
    EXPECT_EQ(callbacks[0]->codes.size(), 1u);
    EXPECT_EQ(callbacks[2]->codes.size(), 1u);
}

TEST(ConnectionEvents, AFailedSendClosesAtTheNextTimerPass) {
    FakeClockReactor reactor;
    ClientRig rig(reactor);
    ASSERT_TRUE(rig.connection->onConnected());
    rig.connection->onDisconnect(1);
    // With 1 instead of 0 the transport is not closed inside the call but by a timer, which is due
    // at 1 ms.
    EXPECT_EQ(rig.transport->closes, 0);
    reactor.offset = 1;
    reactor.poll();
    EXPECT_EQ(rig.transport->closes, 1);
    // Closing cancelled the keep-alive timer as well.
    reactor.offset = 25000;
    reactor.poll();
    EXPECT_TRUE(rig.transport->writes.empty());
}
