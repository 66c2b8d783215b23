/*
 * Checks how sessions number their calls, keep them while they wait, and let go of them when a
 * connection ends. prepare() registers a callback as pending and returns its request id;
 * takeCallback() and removeCallback() end that state. hold() keeps messages for later, and
 * collectHeld() hands them out, leaving out reply calls whose id is no longer pending. The later
 * tests cover the links between a session and its communicator, connection, keep-alive proxy and
 * manager. Those links own each other in circles, so the tests compare live object counts to see
 * that closing breaks them.
 */
#include "nxe/communicator/CCommunicator.h"
#include "nxe/outgoing/CChannelManager.h"
#include "nxe/rmiobject/CRMIObjectBind.h"
#include "nxe/session/CClientSession.h"
#include "nxe/session/CSessionEvent.h"
#include "nxe/session/CSessionManager.h"
#include "rmi/nxe/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

using namespace nxe_test;
using nxe::CRMIObjectBind;
using nxe::CSession;
using nxf::CHandle;

namespace {

// Makes the two request id accessors public, so that tests can put the counter next to its limits
// without making two billion calls.
class TestSession : public CSession {
public:
    explicit TestSession(bool client = true) : CSession(client) {}
    using CSession::lastRequestId;
    using CSession::setLastRequestId;
};

// Builds a bind that carries an id without being prepared in a session. A test can thus hold an id
// that is pending, answered or unknown to the session.
CHandle<CRMIObjectBind> bindWithId(int32_t id, CRMIObjectBind::SendMark mark = CRMIObjectBind::kSendCall) {
    CHandle<CRMIObjectBind> bind = CRMIObjectBind::create();
    bind->setRequestId(id);
    bind->setSendMark(mark);
    return bind;
}

// Keeps the order of the list, so comparisons also check the order in which calls are handed out.
std::vector<int32_t> idsOf(const CSession::CallbackList& list) {
    std::vector<int32_t> ids;
    for (const auto& bind : list)
        ids.push_back(bind->getRequestId());
    return ids;
}

// Stores plain pointers for comparing identity; handles here would keep removed sessions alive.
class RecordingSessionEvent : public nxe::CSessionEvent {
public:
    void onSessionRemoved(const CHandle<CSession>& session) override { removed.push_back(session.get()); }
    std::vector<CSession*> removed;
};

} // namespace

TEST(Session, RequestIdsStartAtOneWrapThroughTheMinimumAndSkipPendingIds) {
    CHandle<TestSession> session(new TestSession);
    // One bind serves for all ids here, since only the numbering is of interest.
    const CHandle<CRMIObjectBind> call = CRMIObjectBind::create();
    EXPECT_EQ(session->prepare(call), 1);
    EXPECT_EQ(session->prepare(call), 2);

    // Two steps below the wrap: the next ids are 2147483647 and then -2147483648, after which
    // counting restarts at 1.
    session->setLastRequestId(INT_MAX - 1);
    EXPECT_EQ(session->prepare(call), INT_MAX);
    EXPECT_EQ(session->prepare(call), INT_MIN);
    // 1 and 2 are still pending: the next free id after a negative one is 3.
    EXPECT_EQ(session->prepare(call), 3);
    // The return value is the number of entries removed. Id 2 is free again from here on, while 1
    // stays pending.
    EXPECT_EQ(session->removeCallback(2), 1);
    // After a negative id the search starts at 1. That is still taken, so 2 comes out, and the
    // counter continues from 2.
    session->setLastRequestId(-5);
    EXPECT_EQ(session->prepare(call), 2);
    EXPECT_EQ(session->lastRequestId(), 2);
    // 0 is never handed out: on the wire it marks a call without a reply.
    CHandle<CRMIObjectBind> out;
    EXPECT_FALSE(session->takeCallback(0, out));
}

TEST(Session, TakeAndRemoveCallbackAnswerOnlyForPendingIds) {
    CHandle<TestSession> session(new TestSession);
    const CHandle<CRMIObjectBind> call = CRMIObjectBind::create();
    const int32_t id = session->prepare(call);
    // The held bind is a different object from the prepared one; they are matched by request id
    // alone.
    ASSERT_TRUE(session->hold(bindWithId(id)));
    CHandle<CRMIObjectBind> out;
    EXPECT_TRUE(session->takeCallback(id, out));
    // The call handed back is the one given to prepare(), not the held message with the same id.
    EXPECT_EQ(out, call);
    // Taking also removes, so a second reply with this id would find no callback.
    EXPECT_FALSE(session->takeCallback(id, out));
    EXPECT_EQ(session->removeCallback(id), 0);
    // Taking the call out also dropped its held entry.
    CSession::CallbackList held;
    session->collectHeld(held);
    EXPECT_TRUE(held.empty());
}

TEST(Session, HoldKeepsOneWayCallsAlwaysAndReplyCallsOnlyWhilePending) {
    CHandle<TestSession> session(new TestSession);
    // The fresh session gives out 1 and 2, which keeps both clear of the made-up ids 77, 78 and 99
    // in the table.
    const int32_t first = session->prepare(CRMIObjectBind::create());
    const int32_t second = session->prepare(CRMIObjectBind::create());
    struct Case {
        int32_t id;
        CRMIObjectBind::SendMark mark;
        bool kept;
    } cases[] = {
        {0, CRMIObjectBind::kSendCall, true},      // no reply id: one-way
        {77, CRMIObjectBind::kSendOneWay, true},   // marked one-way with an id of its own
        {78, CRMIObjectBind::kSendPushed, true},   // pushed send
        {second, CRMIObjectBind::kSendCall, true}, // reply call, pending
        {first, CRMIObjectBind::kSendCall, true},  // reply call, pending
        {99, CRMIObjectBind::kSendCall, false},    // reply call no longer pending
    };
    for (const Case& c : cases)
        EXPECT_EQ(session->hold(bindWithId(c.id, c.mark)), c.kept) << "id " << c.id;

    // The first call was answered meanwhile: collecting drops its held entry.
    EXPECT_EQ(session->removeCallback(first), 1);
    CSession::CallbackList held;
    session->collectHeld(held);
    // Reply calls come first, then the others in the order they were held. Id 2 therefore leads,
    // although 0, 77 and 78 were held before it, and the answered id 1 is missing.
    EXPECT_EQ(idsOf(held), (std::vector<int32_t>{second, 0, 77, 78}));
    // Emptied first, so that whatever the list contains afterwards must come from the second
    // collection. That one finds nothing, because collecting also takes the calls out of the
    // session.
    held.clear();
    session->collectHeld(held);
    EXPECT_TRUE(held.empty());
}

TEST(Session, CollectPendingEmptiesRepliesButKeepsHeldOneWayCalls) {
    CHandle<TestSession> session(new TestSession);
    // Makes the ids 11 and 2, so that the call prepared first has the higher number.
    session->setLastRequestId(10);
    const int32_t a = session->prepare(CRMIObjectBind::create());
    session->setLastRequestId(1);
    const int32_t b = session->prepare(CRMIObjectBind::create());
    ASSERT_TRUE(session->hold(bindWithId(a)));
    ASSERT_TRUE(session->hold(bindWithId(0)));
    CSession::CallbackList pending;
    session->collectPending(pending);
    // The size alone is checked; the test does not rely on an order of the two.
    ASSERT_EQ(pending.size(), 2u);
    CHandle<CRMIObjectBind> out;
    EXPECT_FALSE(session->takeCallback(a, out));
    EXPECT_FALSE(session->takeCallback(b, out));
    CSession::CallbackList held;
    session->collectHeld(held);
    // The held call with id 11 went with its pending entry. The one with id 0 waits for no reply
    // and so stays.
    EXPECT_EQ(idsOf(held), (std::vector<int32_t>{0}));
}

TEST(Session, ClientSessionLosingItsConnectionKeepsEverythingElse) {
    FakeClockReactor reactor;
    const int32_t sessionsBefore = liveCount("CSession");
    {
        CHandle<nxe::CCommunicator> communicator(new nxe::CCommunicator);
        CHandle<nxe::CClientSession> session(new nxe::CClientSession);
        session->setScriptId(41);
        session->setCommunicator(communicator);
        // setCommunicator() links both directions: the communicator now knows the session as well.
        EXPECT_EQ(communicator->getSession().get(), session.get());
        // With no connection set there is nothing to lose, which is reported as 0; the same call
        // returns 1 below.
        EXPECT_EQ(session->onConnectionLost(), 0);

        CHandle<nxe::CRMIConnection> connection(new nxe::CRMIConnection(clientProtocol(), nullptr, 7));
        session->setConnection(connection);
        EXPECT_EQ(session->onConnectionLost(), 1);
        EXPECT_FALSE(session->getConnection());
        // Only the connection is gone. Script id, communicator and keep-alive proxy must survive,
        // as the checks below show.
        EXPECT_FALSE(session->isClosed());
        EXPECT_EQ(session->getScriptId(), 41);
        EXPECT_EQ(session->getCommunicator(), communicator);
        EXPECT_TRUE(session->getKeepAliveProxy());

        // Needed before the handles go out of scope: session and communicator refer to each other,
        // and the count below would otherwise stay too high.
        EXPECT_EQ(session->close(), 1);
        communicator->close();
    }
    EXPECT_EQ(liveCount("CSession"), sessionsBefore);
}

TEST(Session, ClosingAClientSessionTwiceChangesNothingTheSecondTime) {
    FakeClockReactor reactor;
    const int32_t sessionsBefore = liveCount("CSession");
    const int32_t proxiesBefore = liveCount("CRMIProxyObject");
    {
        CHandle<nxe::CCommunicator> communicator(new nxe::CCommunicator);
        CHandle<nxe::CClientSession> session(new nxe::CClientSession);
        session->setScriptId(42);
        session->setCommunicator(communicator);
        // Added while the script id is 42, so the lookup after close() can show that the entry is
        // gone.
        nxe::CChannelManager::instance()->add(session);
        CHandle<FakeTransport> transport(new FakeTransport);
        CHandle<nxe::CRMIConnection> connection(new nxe::CRMIConnection(clientProtocol(), nullptr, 7));
        // The fake transport counts how often it is closed, which reveals a second close that the
        // return value alone would not.
        connection->setImpl(transport);
        session->setConnection(connection);

        EXPECT_EQ(session->close(), 1);
        EXPECT_TRUE(session->isClosed());
        EXPECT_EQ(transport->closes, 1); // closed at once when the communicator went
        EXPECT_FALSE(session->getCommunicator());
        EXPECT_FALSE(communicator->getSession());
        EXPECT_FALSE(session->getKeepAliveProxy());
        EXPECT_FALSE(nxe::CChannelManager::instance()->find(42));
        // The id is cleared only on the session itself; the channel manager had to drop its entry
        // for 42 as well.
        EXPECT_EQ(session->getScriptId(), 0);
        // The connection stays until its own end is reported.
        EXPECT_EQ(session->getConnection(), connection);

        // Returns 0 because the session is already closed, and the transport below is not closed a
        // second time.
        EXPECT_EQ(session->close(), 0);
        EXPECT_EQ(transport->closes, 1);
        // Ends the link from session to connection by hand, and the next line the one from
        // connection to transport; no real transport is there to report its end.
        session->onConnectionLost();
        connection->setImpl(CHandle<nxf::INetConnectionImpl>());
        communicator->close();
    }
    // Nothing kept them alive: the session <-> proxy and session <-> communicator
    // links were broken by close.
    EXPECT_EQ(liveCount("CSession"), sessionsBefore);
    EXPECT_EQ(liveCount("CRMIProxyObject"), proxiesBefore);
}

TEST(SessionManager, RegistersServerSessionsUnderFreshIdsAndRemovesThem) {
    FakeClockReactor reactor;
    nxe::CSessionManager* manager = nxe::CSessionManager::instance();
    CHandle<RecordingSessionEvent> event(new RecordingSessionEvent);
    // The manager is shared by the whole process, so the event it had is kept here and put back at
    // the end of the test.
    const CHandle<nxe::CSessionEvent> previous = manager->getSessionEvent();
    manager->setSessionEvent(event);

    CHandle<CSession> a;
    CHandle<CSession> b;
    ASSERT_TRUE(manager->createSession(a, 0));
    ASSERT_TRUE(manager->createSession(b, 0));
    EXPECT_FALSE(a->isClient());
    EXPECT_GT(a->getId(), 0);
    EXPECT_NE(a->getId(), b->getId());
    EXPECT_EQ(manager->find(a->getId()), a);
    // Sessions get ids above 0, so 0 matches none.
    EXPECT_FALSE(manager->remove(0));

    // Any reference-counted object would do; remove() has to drop it from the session.
    a->setAttached(CHandle<nxf::CRefShared>(new RecordingCallback));
    EXPECT_TRUE(manager->remove(a->getId()));
    EXPECT_FALSE(manager->remove(a->getId()));
    EXPECT_FALSE(a->getAttached());
    // One entry for two remove() calls: the refused second one is not reported.
    EXPECT_EQ(event->removed, (std::vector<CSession*>{a.get()}));

    // Closing leaves the manager too.
    const int32_t idB = b->getId();
    EXPECT_EQ(b->close(), 1);
    EXPECT_FALSE(manager->find(idB));
    manager->setSessionEvent(previous);
}

TEST(SessionManager, ServerSessionClosesOrHoldsItsPlaceWhenItsConnectionEnds) {
    FakeClockReactor reactor;
    nxe::CSessionManager* manager = nxe::CSessionManager::instance();
    CHandle<RecordingSessionEvent> event(new RecordingSessionEvent);
    const CHandle<nxe::CSessionEvent> previous = manager->getSessionEvent();
    manager->setSessionEvent(event);

    // Without a hold time the session closes at once.
    CHandle<CSession> quick;
    ASSERT_TRUE(manager->createSession(quick, 0));
    quick->setConnection(CHandle<nxe::CRMIConnection>(new nxe::CRMIConnection(clientProtocol(), nullptr, 0)));
    // No offline time was set on this session, so the loss of its connection is also its end.
    EXPECT_EQ(quick->onConnectionLost(), 1);
    EXPECT_TRUE(quick->isClosed());
    EXPECT_FALSE(quick->getConnection());
    EXPECT_FALSE(manager->find(quick->getId()));

    // With one, it leaves the manager but is reported only when the hold time is over.
    CHandle<CSession> held;
    ASSERT_TRUE(manager->createSession(held, 0));
    // Given in seconds, while the reactor's offset below counts milliseconds.
    held->setOfflineTime(3);
    held->setConnection(CHandle<nxe::CRMIConnection>(new nxe::CRMIConnection(clientProtocol(), nullptr, 0)));
    // Forgets the report about the first session, so the list below speaks for this one alone.
    event->removed.clear();
    EXPECT_EQ(held->onConnectionLost(), 1);
    EXPECT_TRUE(held->isOffline());
    EXPECT_FALSE(held->isClosed());
    EXPECT_FALSE(held->getConnection());
    EXPECT_FALSE(manager->find(held->getId()));
    EXPECT_TRUE(event->removed.empty());
    EXPECT_EQ(held->offline(3), 0); // going offline twice is refused

    // The hold time of 3 is 3000 ms and must be exceeded: at exactly 3000 the session is still
    // open, at 3001 it closes and is reported.
    reactor.offset = 3000;
    reactor.poll();
    EXPECT_FALSE(held->isClosed());
    reactor.offset = 3001;
    reactor.poll();
    EXPECT_TRUE(held->isClosed());
    EXPECT_EQ(event->removed, (std::vector<CSession*>{held.get()}));
    manager->setSessionEvent(previous);
}

TEST(Session, CloneMovesHeldCallsAndRebindsThem) {
    // False makes these server sessions, as opposed to the client sessions of the earlier tests.
    CHandle<TestSession> old(new TestSession(false));
    CHandle<TestSession> fresh(new TestSession(false));
    old->setScriptId(5);
    old->setOfflineTime(9);
    const CHandle<CRMIObjectBind> reply = CRMIObjectBind::create();
    const int32_t id = old->prepare(reply);
    // hold() looks for this id among the pending ones, so it must be the one prepare() returned.
    reply->setRequestId(id);
    reply->setSession(old);
    ASSERT_TRUE(old->hold(reply));
    // This bind has no session of its own yet; cloning has to give it one just as it replaces that
    // of the reply.
    const CHandle<CRMIObjectBind> oneWay = bindWithId(0);
    ASSERT_TRUE(old->hold(oneWay));
    nxe::ObjectTable objects;
    objects[3] = CHandle<nxe::CRMIObject>(new RecordingCallback);
    old->setObjects(objects);

    // Cloning onto itself is refused with 0 and must leave the held calls where they are, since
    // the next line still has to move them.
    EXPECT_EQ(old->cloneSession(old), 0);
    EXPECT_EQ(old->cloneSession(fresh), 1);
    EXPECT_EQ(fresh->getScriptId(), 5);
    EXPECT_EQ(fresh->findObject(3), objects[3]);
    EXPECT_FALSE(fresh->findObject(4));
    EXPECT_EQ(reply->getSession().get(), fresh.get());
    EXPECT_EQ(oneWay->getSession().get(), fresh.get());
    CSession::CallbackList held;
    old->collectHeld(held);
    // The calls were moved, not copied; left in both sessions they could be handed out twice.
    EXPECT_TRUE(held.empty());
    // The pending reply stays with the old session.
    CHandle<CRMIObjectBind> out;
    EXPECT_TRUE(old->takeCallback(id, out));
    // The moved calls hold the new session; collecting them lets both go.
    held.clear();
    fresh->collectHeld(held);
    EXPECT_EQ(held.size(), 1u); // the reply is not pending in the new session
}
