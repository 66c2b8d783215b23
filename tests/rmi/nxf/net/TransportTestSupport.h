/*
 * Drives client connections through the asio transport on one thread, with small doubles in place
 * of the engine. A poll leads to TestConnector::onConnected, which wraps the new socket in a
 * TestConnection; received bytes then run through that connection's protocol into packets, while
 * sendPacket and flush run back through write to the socket. The recording callbacks share the
 * static state of PollWatch, which counts those arriving outside pollOnce or on another thread.
 * Create the NetworkPoller on the thread that will poll, and add a connection to its flushing list
 * if polls are to send its packets.
 */
#pragma once

#include "nxf/base/CObjectManager.h"
#include "nxf/memory/CCountHandler.h"
#include "nxf/net/CAsioService.h"
#include "nxf/net/CASIONetConnectorImpl.h"
#include "nxf/net/IBusinessHandler.h"
#include "nxf/net/IIOHandler.h"
#include "nxf/net/INetConnection.h"
#include "nxf/net/INetConnector.h"
#include "nxf/net/SEndPoint.h"
#include "nxf/protocol/CProtocol.h"
#include "nxf/timerqueue/CAsioTimerReactorImpl.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Where callbacks come from: every transport callback must arrive inside a poll, on the
// thread that polls.
struct PollWatch {
    static bool& inPoll() {
        static bool flag = false;
        return flag;
    }
    static int& strayCallbacks() {
        static int count = 0;
        return count;
    }
    static std::thread::id& pollThread() {
        // Starts as whichever thread asks first; the NetworkPoller constructor then overwrites it.
        static std::thread::id id = std::this_thread::get_id();
        return id;
    }
    // Counts instead of failing on the spot, so a test has to compare strayCallbacks itself.
    static void note() {
        if (!inPoll() || std::this_thread::get_id() != pollThread())
            ++strayCallbacks();
    }
};

inline int32_t counterValue(const std::string& name) {
    for (nxf::CCountHandler* counter : nxf::CObjectManager::counters())
        if (counter->name() == name)
            return counter->count();
    // Tells an unknown name apart from a counter that stands at 0.
    return -1;
}

// Stands in for the engine's connection: owns a protocol, hands it received bytes, keeps
// the packets, and lets go of its back end when the transport reports the end.
class TestConnection : public nxf::INetConnection, public nxf::IIOHandler, public nxf::IBusinessHandler {
public:
    explicit TestConnection(nxf::CProtocol* protocol) : protocol(protocol) {}

    bool onConnected() override {
        PollWatch::note();
        ++connected;
        return keepOnConnect;
    }
    void onDisconnect(int sendFailed) override {
        PollWatch::note();
        // Recorded before either branch, so ended() turns true however the connection is let go. A
        // nonzero code closes through the base class; zero just swaps the back end for an empty
        // handle.
        disconnects.push_back(sendFailed);
        if (sendFailed) {
            INetConnection::close();
            return;
        }
        setImpl(nxf::CHandle<nxf::INetConnectionImpl>());
    }
    void onError(int) override {}
    void onSendResult(bool, int32_t) override {}
    bool onRecv(const char* bytes, int32_t length) override {
        PollWatch::note();
        // Counted before the refusal check, so refused bytes are included.
        received += length;
        if (refuseBytes)
            return false;
        // The connection is both the packet handler and the writer. A result of 0 or -1 becomes
        // false, which refuses the read.
        return protocol->handleData(bytes, length, this, this, nullptr) > 0;
    }
    int write(const char* bytes, int32_t length, void*) override {
        return INetConnection::send(bytes, length);
    }
    int close() override { return INetConnection::close(); }
    bool handlePacket(const char* bytes, int32_t length, void*) override {
        PollWatch::note();
        // Copies the bytes, so the packet does not depend on the read buffer after the callback
        // returns.
        packets.emplace_back(bytes, size_t(length));
        return true;
    }

    bool sendPacket(const std::string& packet) {
        return protocol->sendData(packet.data(), int32_t(packet.size()), this, nullptr);
    }
    bool flush() { return protocol->flush(this, nullptr); }
    bool ended() const { return !disconnects.empty(); }

    std::unique_ptr<nxf::CProtocol> protocol;
    std::vector<std::string> packets;
    std::vector<int> disconnects;
    int64_t received = 0;
    int connected = 0;
    bool keepOnConnect = true;
    bool refuseBytes = false;
};

// Stands in for the communicator: builds a TestConnection around each connected socket.
class TestConnector : public nxf::INetConnector {
public:
    explicit TestConnector(nxf::CProtocol* prototype) : prototype(prototype) {}

    bool onConnected(const nxf::CHandle<nxf::INetConnectionImpl>& impl,
                     nxf::CHandle<nxf::INetConnection>& out) override {
        PollWatch::note();
        if (!accept)
            return false;
        // Each connection gets its own clone, so a half-read frame on one cannot disturb another.
        // When accept is false nothing is built and out stays untouched.
        nxf::CHandle<TestConnection> made(new TestConnection(prototype->clone()));
        made->setClient(true);
        made->setImpl(impl);
        made->keepOnConnect = keepOnConnect;
        made->refuseBytes = refuseBytes;
        // As the communicator does: the default read size and a 1 MiB send buffer.
        impl->setSendBufferSize(1048576);
        // Only the latest connection is kept here; another connect replaces it.
        connection = made;
        out = made;
        return true;
    }
    void onConnectError(int error, int) override {
        PollWatch::note();
        errors.push_back(error);
    }

    int connectTo(const std::string& host, const std::string& service) {
        nxf::SEndPoint endpoint;
        endpoint.host = host;
        endpoint.service = service;
        return connect(endpoint, 0);
    }
    nxf::CHandle<nxf::CASIONetConnectorImpl> backEnd() {
        // The cast yields null when the back end is of another type, so check the handle before
        // use.
        return nxf::CHandle<nxf::CASIONetConnectorImpl>(
            dynamic_cast<nxf::CASIONetConnectorImpl*>(getImpl().get()));
    }

    std::unique_ptr<nxf::CProtocol> prototype;
    nxf::CHandle<TestConnection> connection;
    std::vector<int> errors;
    bool accept = true;
    // Copied into the connection in onConnected, so set these two before the connect completes.
    bool keepOnConnect = true;
    bool refuseBytes = false;
};

// Polls the network the way the main loop does: through the asio reactor, whose first step
// flushes the connections that have packets waiting.
class NetworkPoller {
public:
    NetworkPoller() : reactor(100) {
        nxf::CAsioTimerReactorImpl::SPollSteps steps;
        // The lambda captures this, so the poller must stay at one address while the reactor holds
        // the step.
        steps.flushChannels = [this](const nxf::CDateTime&) {
            for (auto& connection : flushing)
                if (connection)
                    connection->flush();
        };
        nxf::CAsioService::fillPollSteps(steps);
        reactor.setPollSteps(steps);
        PollWatch::pollThread() = std::this_thread::get_id();
    }

    void pollOnce() {
        PollWatch::inPoll() = true;
        reactor.poll();
        PollWatch::inPoll() = false;
    }

    // Polls before it tests, so a condition that already holds still gets one poll. After the
    // deadline done is asked once more without polling; a timeout of 0 therefore only evaluates
    // the condition.
    bool pollUntil(const std::function<bool()>& done, int timeoutMsec = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMsec);
        while (std::chrono::steady_clock::now() < end) {
            pollOnce();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }

    nxf::CAsioTimerReactorImpl reactor;
    std::vector<nxf::CHandle<TestConnection>> flushing;
};
