// Our client calling a game server built on our own engine, in one process: both ends
// run on the one network poll.

#include "nxe/adapter/CObjectAdapter.h"
#include "nxe/communicator/CCommunicatorManager.h"
#include "nxe/config/CRMIConfig.h"
#include "nxe/rmiobject/SRMIReplyHeader.h"
#include "nxe/session/CSessionManager.h"
#include "rmi/nxe/EngineTestSupport.h"
#include "rmi/nxe/LoopbackServer.h"

#include <gtest/gtest.h>

using namespace nxe_test;
using nxf::CHandle;

namespace {

using Log = std::vector<std::string>;

// The same ids key the servant's names, the adapter's table and the client's calls, so the three
// must agree. Id 1 is taken by the keep-alive method.
constexpr uint16_t kDouble = 21;
constexpr uint16_t kFail = 22;
constexpr uint16_t kLater = 23;
constexpr uint16_t kMissing = 24;

// Doubles an int; fails with the server's own exception; answers later; or names a method
// it does not serve.
class GameServant : public nxe::CRMIObject {
public:
    GameServant() {
        _methodNames[kDouble] = nxe::MethodNames("IGame", "double");
        _methodNames[kFail] = nxe::MethodNames("IGame", "fail");
        _methodNames[kLater] = nxe::MethodNames("IGame", "later");
        _methodNames[kMissing] = nxe::MethodNames("IGame", "missing");
    }

    // The return value tells the caller what was put into the reply: a result with its header, or
    // nothing yet. A failure is reported by throwing.
    int dispatch(nxe::CContext& context, const nxe::SRMICallHeader& header, nxf::CSerializeStream& arguments,
                 nxf::CSerializeStream& reply) override {
        switch (header.methodId) {
        case kDouble: {
            int32_t value = 0;
            arguments.read(value);
            nxe::SRMIReplyHeader replyHeader;
            // The header has to precede the value, because the client reads the reply in that
            // order.
            nxe::COutgoing::writeReplyHeader(reply, header, replyHeader, nxe::SRMIReplyHeader::kStatusResult);
            reply.write(int32_t(value * 2));
            return nxe::SRMIReplyHeader::kStatusResult;
        }
        case kFail:
            throw nxf::CException("not enough gold", 55);
        case kLater:
            // Session and request id are all that is needed to address the answer later. The
            // handle also keeps the session alive until the test resets it.
            laterSession = context.session;
            laterId = header.requestId;
            return nxe::SRMIReplyHeader::kStatusNoReply;
        default:
            return CRMIObject::dispatch(context, header, arguments, reply);
        }
    }

    CHandle<nxe::CSession> laterSession;
    // Stays 0 until the call arrives; calls with a callback have ids from 1, so 0 can mean "not
    // yet".
    int32_t laterId = 0;
};

// Turns an outcome into one log line, "name=value" or "name!code text", so that a single
// comparison checks results and their order. It keeps a reference to the log, which must outlive
// it.
class EndToEndCallback : public nxe::CRMIObject {
public:
    EndToEndCallback(Log& log, std::string name) : _log(log), _name(std::move(name)) {}
    void onResponse(nxf::CSerializeStream& reply) override {
        int32_t value = 0;
        reply.read(value);
        _log.push_back(_name + "=" + std::to_string(value));
    }
    void onException(const nxf::CException& exception) override {
        _log.push_back(_name + "!" + std::to_string(exception.code) + " " + exception.text);
    }

private:
    Log& _log;
    std::string _name;
};

class EndToEndCall : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come first: init installs the process-wide reactor that pollUntil drives.
        ASSERT_EQ(nxe::CRMIServer::instance()->init(), 0);
        bindsBefore = liveCount("CRMIObjectBind");
        connectionsBefore = liveCount("CRMIConnection");
        servant = new GameServant;
        // The identity "game" must equal the one given to LoopbackServer, whose connections look
        // up their objects under it.
        for (uint16_t method : {kDouble, kFail, kLater, kMissing})
            nxe::CObjectAdapter::instance()->addObject("game", method, servant);
    }
    // The order matters. Closing connections need further polls to go away, so the reactor is
    // released only after the live counts have been checked against those from SetUp.
    void TearDown() override {
        nxe::CObjectAdapter::release();
        servant.reset();
        pollUntil([&] { return liveCount("CRMIConnection") == connectionsBefore; }, 2000);
        EXPECT_EQ(liveCount("CRMIConnection"), connectionsBefore);
        EXPECT_EQ(liveCount("CRMIObjectBind"), bindsBefore);
        nxf::CReactor::release();
        nxe::CRMIConfig::release();
    }

    void call(const CHandle<nxe::CSession>& session, uint16_t method, int32_t argument,
              const std::string& name) {
        invokeCall(session, method, CHandle<nxe::CRMIObject>(new EndToEndCallback(log, name)), argument);
    }

    CHandle<GameServant> servant;
    Log log;
    int32_t bindsBefore = 0;
    int32_t connectionsBefore = 0;
};

} // namespace

TEST_F(EndToEndCall, OurClientCallsAServerBuiltOnTheEngine) {
    LoopbackServer server("game");
    const std::string endpoint = "127.0.0.1:" + std::to_string(server.port());
    CHandle<nxe::CSession> session;
    CHandle<nxe::CRMIConnectionEvent> event(new nxe::CRMIConnectionEvent);
    ASSERT_TRUE(nxe::CCommunicatorManager::instance()->createSession(1201, endpoint, session, event));

    // The first call starts the connect and leaves when the connection is up.
    call(session, kDouble, 21, "double");
    ASSERT_TRUE(pollUntil([&] { return log.size() == 1; }));
    EXPECT_EQ(log, (Log{"double=42"}));

    call(session, kFail, 0, "fail");
    call(session, kLater, 0, "later");
    call(session, kDouble, -4, "double");
    // The unanswered call adds no log line, so its arrival shows only in laterId. The second
    // double is answered although "later", sent before it, is still open.
    ASSERT_TRUE(pollUntil([&] { return log.size() == 3 && servant->laterId != 0; }));
    EXPECT_EQ(log, (Log{"double=42", "fail!55 not enough gold", "double=-8"}));

    // The servant answers the held-back call later, with an exception.
    CHandle<nxe::CRMIObjectBind> reply = nxe::CRMIObjectBind::create();
    // A fresh record given the saved session and request id stands for the held-back call on the
    // server's side.
    reply->setSession(servant->laterSession);
    reply->setRequestId(servant->laterId);
    reply->replyException(nxf::CException("try again later", 56));
    // Both handles are dropped so that they do not hold up the live counts checked in TearDown.
    reply.reset();
    servant->laterSession.reset();
    ASSERT_TRUE(pollUntil([&] { return log.size() == 4; }));
    EXPECT_EQ(log.back(), "later!56 try again later");

    // A method the servant lists but does not serve: the reply says so with status 4 and
    // no body, and the connection stays.
    call(session, kMissing, 0, "missing");
    call(session, kDouble, 1, "double");
    ASSERT_TRUE(pollUntil([&] { return log.size() == 6; }));
    // Only the first 15 characters are compared, up to the initial C of the text; the rest is left
    // open.
    EXPECT_EQ(log[4].compare(0, 15, "missing!10008 C"), 0) << log[4];
    EXPECT_EQ(log[5], "double=2");

    CHandle<nxe::CCommunicator> removed;
    EXPECT_TRUE(nxe::CCommunicatorManager::instance()->remove(endpoint, removed));
    // A handle of its own lets the test watch the server's end close; it is reset afterwards so
    // that forget() can drop the last one held here.
    CHandle<nxe::CRMIConnection> accepted = server.connections().front();
    ASSERT_TRUE(pollUntil([&] { return !session->getConnection() && !accepted->getImpl(); }));
    accepted.reset();
    server.stop();
    server.forget();
    // The condition is never true, so this polls for the full 20 ms. The cancelled accept
    // completes in that time and its handler lets go of the server state it shares.
    pollUntil([] { return false; }, 20);
}
