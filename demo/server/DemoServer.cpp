// The demo game's server on our own RMI engine: a coin counter shared by every player.
//   demo_server [--port N] [--state FILE]
// Listens on 127.0.0.1 (port 0 lets the system choose), prints
// "demo server listening on 127.0.0.1:PORT" as its first line, and serves until SIGINT or
// SIGTERM. One method on the identity "game":
//   20 collect(int32 coins) -> int32 total   adds the coins (0 only reads) and answers the total
// With --state the total is read from FILE at start and written to it after every change, so
// the counter survives a restart of the server.

#include "nxe/adapter/CObjectAdapter.h"
#include "nxe/communicator/CContext.h"
#include "nxe/keepactive/IKeepActiveImpl.h"
#include "nxe/rmiconnection/CRMIConnection.h"
#include "nxe/rmiobject/CRMIObject.h"
#include "nxe/rmiobject/SRMICallHeader.h"
#include "nxe/rmiobject/SRMIReplyHeader.h"
#include "nxe/server/CRMIServer.h"
#include "nxe/outgoing/COutgoing.h"
#include "nxf/net/CASIONetConnectionImpl.h"
#include "nxf/net/CAsioService.h"
#include "nxf/protocol/CNxfGroupProtocol.h"
#include "nxf/protocol/CNxfProtocol.h"
#include "nxf/reactor/CReactor.h"
#include "nxf/serialize/CSerializeStream.h"
#include "nxf/util/CDateTime.h"
#include "server/RmiListener.h"

#include <asio/ip/tcp.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

const char* const kIdentity = "game";
constexpr uint16_t kCollect = 20; // 1 is the engine's keep-alive
// A client cannot push the total past this; it keeps the label short and the sum in range.
constexpr int32_t kMostCoins = 999999;

volatile std::sig_atomic_t s_stop = 0;

void requestStop(int) {
    s_stop = 1;
}

class CounterServant : public nxe::CRMIObject {
public:
    CounterServant(std::string statePath, int32_t total) : _statePath(std::move(statePath)), _total(total) {
        _methodNames[kCollect] = nxe::MethodNames("IDemoGame", "collect");
    }

    int dispatch(nxe::CContext& context, const nxe::SRMICallHeader& header, nxf::CSerializeStream& arguments,
                 nxf::CSerializeStream& reply) override {
        if (header.methodId != kCollect)
            return CRMIObject::dispatch(context, header, arguments, reply);
        int32_t coins = 0;
        arguments.read(coins);
        // Only small positive steps count: a client can add, never take away or jump.
        if (coins > 0 && coins <= 10) {
            _total = std::min(kMostCoins, _total + coins);
            save();
        }
        std::printf("collect %d -> %d\n", int(coins), int(_total));
        std::fflush(stdout);
        nxe::SRMIReplyHeader replyHeader;
        nxe::COutgoing::writeReplyHeader(reply, header, replyHeader, nxe::SRMIReplyHeader::kStatusResult);
        reply.write(_total);
        return nxe::SRMIReplyHeader::kStatusResult;
    }

private:
    // Written beside and renamed over, so a server killed mid-write keeps the last total.
    void save() const {
        if (_statePath.empty())
            return;
        const std::string temporary = _statePath + ".new";
        {
            std::ofstream out(temporary, std::ios::trunc);
            out << _total << "\n";
            if (!out.flush())
                return;
        }
        std::rename(temporary.c_str(), _statePath.c_str());
    }

    std::string _statePath;
    int32_t _total = 0;
};

// The total kept in the state file; 0 when there is none yet.
bool readTotal(const std::string& path, int32_t& total) {
    total = 0;
    std::ifstream in(path);
    if (!in)
        return true;
    long value = 0;
    if (!(in >> value) || value < 0 || value > kMostCoins)
        return false;
    total = static_cast<int32_t>(value);
    return true;
}

bool parseArguments(int argc, char** argv, unsigned short& port, std::string& statePath) {
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc)
            return false;
        if (std::strcmp(argv[i], "--state") == 0) {
            statePath = argv[i + 1];
            if (statePath.empty())
                return false;
            continue;
        }
        if (std::strcmp(argv[i], "--port") != 0)
            return false;
        char* end = nullptr;
        const long value = std::strtol(argv[i + 1], &end, 10);
        if (end == argv[i + 1] || *end != '\0' || value < 0 || value > 65535)
            return false;
        port = static_cast<unsigned short>(value);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    unsigned short port = 0;
    std::string statePath;
    if (!parseArguments(argc, argv, port, statePath)) {
        std::fprintf(stderr, "usage: demo_server [--port N] [--state FILE]\n");
        return 2;
    }
    int32_t total = 0;
    if (!statePath.empty() && !readTotal(statePath, total)) {
        std::fprintf(stderr, "demo_server: %s does not hold a total\n", statePath.c_str());
        return 1;
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);

    nxe::CRMIServer* server = nxe::CRMIServer::instance();
    server->init();
    server->start();
    nxf::CHandle<CounterServant> servant(new CounterServant(statePath, total));
    nxe::CObjectAdapter* adapter = nxe::CObjectAdapter::instance();
    adapter->addObject(kIdentity, kCollect, servant);
    // A registered identity answers only what is registered under it: without the keep-alive
    // servant, a client's first keep-alive would end its connection.
    adapter->addObject(kIdentity, nxe::CObjectAdapter::kKeepAliveObjectId,
                       nxf::CHandle<nxe::CRMIObject>(new Engine::RMI::IKeepActiveImpl));

    std::unique_ptr<RmiListener> listener;
    try {
        listener.reset(new RmiListener(port, kIdentity));
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "demo_server: cannot listen on 127.0.0.1:%u: %s\n", unsigned(port),
                     error.what());
        return 1;
    }
    listener->accept();
    std::printf("demo server listening on 127.0.0.1:%u\n",
                unsigned(listener->acceptor.local_endpoint().port()));
    std::fflush(stdout);

    while (!s_stop) {
        nxf::CDateTime::refresh();
        nxf::CReactor::instance()->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // well inside a frame of the game
    }
    std::error_code ignored;
    listener->acceptor.close(ignored);
    for (auto& connection : listener->connections)
        connection->close();
    listener->connections.clear();
    return 0;
}
