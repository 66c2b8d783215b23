#pragma once

#include "nxe/communicator/CCommunicator.h"
#include "nxe/communicator/CContext.h"
#include "nxe/connectionevent/CRMIConnectionEvent.h"
#include "nxe/outgoing/COutgoing.h"
#include "nxe/rmiconnection/CRMIConnection.h"
#include "nxe/rmiobject/CRMIObject.h"
#include "nxe/rmiobject/CRMIObjectBind.h"
#include "nxe/rmiobject/SRMICallHeader.h"
#include "nxe/server/CRMIServer.h"
#include "nxe/session/CClientSession.h"
#include "nxe/session/CSession.h"
#include "nxf/base/CException.h"
#include "nxf/base/CObjectManager.h"
#include "nxf/memory/CCountHandler.h"
#include "nxf/memory/CObjectPool.h"
#include "nxf/mq/CBigMessageQueue.h"
#include "nxf/net/INetConnectionImpl.h"
#include "nxf/protocol/CNxfGroupProtocol.h"
#include "nxf/protocol/CNxfProtocol.h"
#include "nxf/reactor/CReactor.h"
#include "nxf/serialize/CSerializeStream.h"
#include "nxf/timerqueue/CAsioTimerReactorImpl.h"
#include "nxf/timerqueue/CTimerQueueFastImpl.h"
#include "rmi/nxe/OutgoingCall.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace nxe_test {

inline int32_t liveCount(const std::string& name) {
    for (nxf::CCountHandler* counter : nxf::CObjectManager::counters())
        if (counter->name() == name)
            return counter->count();
    return -1;
}

inline std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The client's protocol stack: a group over a plain frame protocol.
inline nxf::CProtocol* clientProtocol() {
    return new nxf::CNxfGroupProtocol(0x40000, new nxf::CNxfProtocol(0x80000, 0x80000, false, 4096, false), 0,
                                      0);
}

// A protocol that takes nothing: every write fails.
class RefusingProtocol : public nxf::CProtocol {
public:
    RefusingProtocol() : nxf::CProtocol(kTypeGroup) {}
    RefusingProtocol* clone() const override { return new RefusingProtocol; }
    int handleData(const char*, int32_t, nxf::IBusinessHandler*, nxf::IIOHandler*, void*) override {
        return -1;
    }
    bool sendData(const char*, int32_t, nxf::IIOHandler*, void*) override { return false; }
};

// A socket stand-in that keeps every write.
class FakeTransport : public nxf::INetConnectionImpl {
public:
    void close() override { ++closes; }
    int closeAfter(int32_t) override { return 0; }
    int send(const char* bytes, int32_t length) override {
        writes.emplace_back(bytes, size_t(length));
        return 0;
    }
    void getAddresses(nxf::SEndPoint&, nxf::SEndPoint&) override {}

    std::vector<std::string> writes;
    int closes = 0;
};

// The packets of every frame written, in order (plain frames of group payloads).
inline std::vector<std::string> packetsOf(const std::vector<std::string>& writes) {
    std::vector<std::string> packets;
    std::string stream;
    for (const std::string& write : writes)
        stream += write;
    size_t pos = 0;
    while (pos + 5 <= stream.size()) {
        const uint32_t length = uint8_t(stream[pos + 1]) | uint32_t(uint8_t(stream[pos + 2])) << 8 |
                                uint32_t(uint8_t(stream[pos + 3])) << 16 |
                                uint32_t(uint8_t(stream[pos + 4])) << 24;
        const std::string payload = stream.substr(pos + 5, length);
        pos += 5 + length;
        size_t at = 0;
        while (at < payload.size()) {
            const size_t size = uint8_t(payload[at++]);
            packets.push_back(payload.substr(at, size));
            at += size;
        }
    }
    return packets;
}

// A connection whose clock the test sets.
class ClockedConnection : public nxe::CRMIConnection {
public:
    ClockedConnection(nxf::CProtocol* protocol, const std::function<nxf::CDateTime()>& clock)
        : nxe::CRMIConnection(protocol, nullptr, kClientFlags), clock(clock) {}

    std::function<nxf::CDateTime()> clock;

protected:
    nxf::CDateTime currentTime() const override { return clock(); }
};

// A callback object that keeps the failures it was given.
class RecordingCallback : public nxe::CRMIObject {
public:
    void onException(const nxf::CException& exception) override {
        codes.push_back(exception.code);
        texts.push_back(exception.text);
    }

    std::vector<int32_t> codes;
    std::vector<std::string> texts;
};

// Installs a process-wide reactor whose timer queue runs on a clock the test moves. The
// RMI clock is refreshed once and then stays put, so that "now" is the same for stamps
// and timers at offset 0.
class FakeClockReactor {
public:
    FakeClockReactor()
        : base(refreshed()), queue([this] { return base + nxf::CInterval(offset); }),
          impl(100, &queue, nxe::CBigMessageQueue::instance()) {
        impl.setPollSteps(nxe::CRMIServer::pollSteps());
        nxf::CReactor::setInstance(new nxf::CReactor(&impl));
    }
    ~FakeClockReactor() { nxf::CReactor::release(); }

    nxf::CDateTime now() const { return base + nxf::CInterval(offset); }
    void poll() { impl.poll(); }
    // Polls with the real clock's pace until done or the time-out.
    bool pollUntil(const std::function<bool()>& done, int timeoutMsec = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMsec);
        while (std::chrono::steady_clock::now() < end) {
            poll();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }

    nxf::CDateTime base;
    int64_t offset = 0;
    nxf::CTimerQueueFastImpl queue;
    nxf::CAsioTimerReactorImpl impl;

private:
    static nxf::CDateTime refreshed() {
        nxf::CDateTime::refresh();
        return nxf::CDateTime::current();
    }
};

// A client session with its communicator and a connection over a fake socket, on the
// fake clock; taken apart again in the order the engine does it.
struct ClientRig {
    explicit ClientRig(FakeClockReactor& reactor, nxf::CProtocol* protocol = clientProtocol())
        : communicator(new nxe::CCommunicator), session(new nxe::CClientSession),
          transport(new FakeTransport),
          connection(new ClockedConnection(protocol, [&reactor] { return reactor.now(); })),
          event(new nxe::CRMIConnectionEvent) {
        communicator->setEndpoint("rig:1");
        communicator->setConnectionEvent(event);
        session->setScriptId(0);
        session->setCommunicator(communicator);
        connection->setClient(true);
        connection->setEndpoint("rig:1");
        connection->setImpl(transport);
        connection->setConnectionEvent(event);
        connection->setSession(session);
    }
    ~ClientRig() {
        session->close();
        connection->onDisconnect(0);
        communicator->close();
    }

    // Calls made on the session without a callback.
    void sendOneWay(int32_t methodId) { invokeCall(session, methodId, nxf::CHandle<nxe::CRMIObject>()); }
    // A call with a callback, sent (or held) through the ordinary path.
    nxf::CHandle<nxe::CRMIObjectBind> sendCall(int32_t methodId,
                                               const nxf::CHandle<nxe::CRMIObject>& callback) {
        return invokeCall(session, methodId, callback, methodId * 10);
    }

    nxf::CHandle<nxe::CCommunicator> communicator;
    nxf::CHandle<nxe::CClientSession> session;
    nxf::CHandle<FakeTransport> transport;
    nxf::CHandle<ClockedConnection> connection;
    nxf::CHandle<nxe::CRMIConnectionEvent> event;
};

// The method id of a call packet: mask size, mask, kind 0, request id, flag, method id.
inline int methodOf(const std::string& packet) {
    const size_t at = 1 + uint8_t(packet[0]) + 6;
    return at + 2 <= packet.size() ? uint8_t(packet[at]) | uint8_t(packet[at + 1]) << 8 : -1;
}

inline int32_t requestIdOf(const std::string& packet) {
    const size_t at = 1 + uint8_t(packet[0]) + 1;
    if (at + 4 > packet.size())
        return -1;
    return int32_t(uint32_t(uint8_t(packet[at])) | uint32_t(uint8_t(packet[at + 1])) << 8 |
                   uint32_t(uint8_t(packet[at + 2])) << 16 | uint32_t(uint8_t(packet[at + 3])) << 24);
}

} // namespace nxe_test
