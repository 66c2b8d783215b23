#pragma once

#include "nxe/rmiconnection/CRMIConnection.h"
#include "nxf/base/CHandle.h"
#include "nxf/net/CASIONetConnectionImpl.h"
#include "nxf/net/CAsioService.h"
#include "nxf/protocol/CNxfGroupProtocol.h"
#include "nxf/protocol/CNxfProtocol.h"
#include "nxf/reactor/CReactor.h"
#include "nxf/util/CDateTime.h"

#include <asio/ip/tcp.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace nxe_test {

// A small game server on the engine: it accepts on 127.0.0.1 and gives every socket a
// server-side connection, which makes its session through the session manager and takes
// its objects from the object adapter under the server's identity. It runs on the
// process-wide asio service, so the same network poll drives it and its clients.
class LoopbackServer {
public:
    explicit LoopbackServer(const std::string& identity) : _state(std::make_shared<State>(identity)) {
        accept(_state);
    }
    ~LoopbackServer() { stop(); }

    unsigned short port() const { return _state->acceptor.local_endpoint().port(); }
    const std::vector<nxf::CHandle<nxe::CRMIConnection>>& connections() const { return _state->connections; }

    void stop() {
        std::error_code ignored;
        _state->acceptor.close(ignored);
        for (auto& connection : _state->connections)
            connection->close();
    }
    void forget() { _state->connections.clear(); }

private:
    struct State {
        explicit State(const std::string& identity)
            : identity(identity), acceptor(nxf::CAsioService::instance(),
                                           asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)),
              prototype(new nxf::CNxfGroupProtocol(
                  0x40000, new nxf::CNxfProtocol(0x80000, 0x80000, false, 4096, false), 0, 0)) {}
        std::string identity;
        asio::ip::tcp::acceptor acceptor;
        std::unique_ptr<nxf::CProtocol> prototype;
        std::vector<nxf::CHandle<nxe::CRMIConnection>> connections;
    };

    static void accept(const std::shared_ptr<State>& state) {
        nxf::CHandle<nxf::CASIONetConnectionImpl> socket(
            new nxf::CASIONetConnectionImpl(nxf::CAsioService::instance()));
        state->acceptor.async_accept(socket->socket(), [state, socket](const std::error_code& error) {
            if (error)
                return;
            nxf::CHandle<nxe::CRMIConnection> connection(new nxe::CRMIConnection(
                state->prototype->clone(), nullptr, nxe::CRMIConnection::kClientFlags));
            connection->setClient(false);
            connection->setEndpoint(state->identity);
            connection->setImpl(socket);
            socket->setHandler(connection);
            state->connections.push_back(connection);
            socket->open();
            accept(state);
        });
    }

    std::shared_ptr<State> _state;
};

// Polls the process-wide reactor (the one the server's init installed) with the RMI clock
// refreshed first, as the client's network poll does.
inline bool pollUntil(const std::function<bool()>& done, int timeoutMsec = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMsec);
    while (std::chrono::steady_clock::now() < end) {
        nxf::CDateTime::refresh();
        nxf::CReactor::instance()->poll();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
}

} // namespace nxe_test
