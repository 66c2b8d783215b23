// Calls with one int argument and their replies over loopback, our client calling a
// server built on our own engine. The engine's reactor and asio service are process-wide,
// so both ends run on the one network poll, spun as the main loop spins it: each call
// pays for both sides' encoding, grouping, framing and dispatch. Compare with
// bench_transport's polled group round trip (64 bytes), where a plain echo thread answers.

#include "../tests/rmi/nxe/LoopbackServer.h"
#include "../tests/rmi/nxe/OutgoingCall.h"

#include "nxe/adapter/CObjectAdapter.h"
#include "nxe/communicator/CCommunicator.h"
#include "nxe/communicator/CCommunicatorManager.h"
#include "nxe/communicator/CContext.h"
#include "nxe/config/CRMIConfig.h"
#include "nxe/connectionevent/CRMIConnectionEvent.h"
#include "nxe/outgoing/COutgoing.h"
#include "nxe/rmiconnection/CRMIConnection.h"
#include "nxe/rmiobject/CRMIObject.h"
#include "nxe/rmiobject/CRMIObjectBind.h"
#include "nxe/rmiobject/SRMICallHeader.h"
#include "nxe/rmiobject/SRMIReplyHeader.h"
#include "nxe/server/CRMIServer.h"
#include "nxe/session/CClientSession.h"
#include "nxf/memory/CObjectPool.h"
#include "nxf/reactor/CReactor.h"
#include "nxf/serialize/CSerializeStream.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

using nxf::CHandle;

namespace {

constexpr uint16_t kMethodAdd = 3;

// Answers the int plus one.
class AddServant : public nxe::CRMIObject {
public:
    AddServant() { _methodNames[kMethodAdd] = nxe::MethodNames("IBench", "add"); }
    int dispatch(nxe::CContext&, const nxe::SRMICallHeader& header, nxf::CSerializeStream& arguments,
                 nxf::CSerializeStream& reply) override {
        int32_t value = 0;
        arguments.read(value);
        nxe::SRMIReplyHeader replyHeader;
        nxe::COutgoing::writeReplyHeader(reply, header, replyHeader, nxe::SRMIReplyHeader::kStatusResult);
        reply.write(int32_t(value + 1));
        return nxe::SRMIReplyHeader::kStatusResult;
    }
};

class CountingCallback : public nxe::CRMIObject {
public:
    void onResponse(nxf::CSerializeStream& reply) override {
        int32_t value = 0;
        reply.read(value);
        sum += value;
        ++replies;
    }
    void onException(const nxf::CException&) override { ++failures; }

    int64_t replies = 0;
    int64_t failures = 0;
    int64_t sum = 0;
};

void poll() {
    nxf::CDateTime::refresh();
    nxf::CReactor::instance()->poll();
}

template <typename Done> bool pollUntil(Done done, int64_t limit = 50000000) {
    for (int64_t i = 0; i < limit && !done(); ++i)
        poll();
    return done();
}

void call(const CHandle<nxe::CSession>& session, const CHandle<nxe::CRMIObject>& callback, int32_t argument) {
    nxe_test::invokeCall(session, kMethodAdd, callback, argument);
}

// Argument: calls in flight per iteration (1: one call waits for its reply before the next).
// Paced: the poll flushes each connection only when its last write was before the poll's
// millisecond, so one connection sends at most one frame per millisecond. Unpaced: each
// side writes its pending group as soon as it has one, which shows the engine's own cost.
void roundTrips(benchmark::State& state, bool paced) {
    const int64_t inFlight = state.range(0);
    nxe::CRMIServer::instance()->init();
    CHandle<AddServant> servant(new AddServant);
    nxe::CObjectAdapter::instance()->addObject("bench", kMethodAdd, servant);
    int64_t replies = 0;
    {
        nxe_test::LoopbackServer server("bench");
        const std::string endpoint = "127.0.0.1:" + std::to_string(server.port());
        CHandle<nxe::CSession> session;
        CHandle<nxe::CRMIConnectionEvent> event(new nxe::CRMIConnectionEvent);
        nxe::CCommunicatorManager::instance()->createSession(1, endpoint, session, event);
        CHandle<CountingCallback> callback(new CountingCallback);
        call(session, callback, 0);
        if (!pollUntil([&] { return callback->replies + callback->failures == 1; }) || callback->failures) {
            state.SkipWithError("no reply to the first call");
        } else {
            int64_t expected = 1;
            CHandle<nxe::CRMIConnection> client = session->getConnection();
            CHandle<nxe::CRMIConnection> accepted = server.connections().front();
            for (auto _ : state) {
                for (int64_t i = 0; i < inFlight; ++i)
                    call(session, callback, int32_t(i));
                expected += inFlight;
                if (!paced)
                    client->flush();
                while (callback->replies + callback->failures < expected) {
                    poll();
                    if (!paced)
                        accepted->flush();
                }
            }
            if (callback->failures)
                state.SkipWithError("a call failed");
            replies = callback->replies - 1;
        }
        CHandle<nxe::CCommunicator> removed;
        nxe::CCommunicatorManager::instance()->remove(endpoint, removed);
        pollUntil([&] { return !session->getConnection(); }, 1000000);
        server.stop();
        server.forget();
        for (int i = 0; i < 100; ++i)
            poll();
    }
    nxe::CObjectAdapter::release();
    nxf::CReactor::release();
    nxe::CRMIConfig::release();
    state.counters["calls/s"] = benchmark::Counter(double(replies), benchmark::Counter::kIsRate);
}

void BM_RmiCallRoundTrip(benchmark::State& state) {
    roundTrips(state, true);
}

void BM_RmiCallRoundTripUnpaced(benchmark::State& state) {
    roundTrips(state, false);
}

BENCHMARK(BM_RmiCallRoundTrip)->Arg(1)->Arg(64)->UseRealTime();
BENCHMARK(BM_RmiCallRoundTripUnpaced)->Arg(1)->Arg(64)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
