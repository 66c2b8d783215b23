// The demo game's server on our own RMI engine: a coin counter shared by every player.
//   demo_server [--port N]
// Listens on 127.0.0.1 (port 0 lets the system choose), prints
// "demo server listening on 127.0.0.1:PORT" as its first line, and serves until SIGINT or
// SIGTERM. One method on the identity "game":
//   20 collect(int32 coins) -> int32 total   adds the coins (0 only reads) and answers the total

#include "nxe/adapter/CObjectAdapter.h"
#include "nxe/communicator/CContext.h"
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
#include <memory>
#include <string>
#include <system_error>
#include <thread>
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
    CounterServant() { _methodNames[kCollect] = nxe::MethodNames("IDemoGame", "collect"); }

    int dispatch(nxe::CContext& context, const nxe::SRMICallHeader& header, nxf::CSerializeStream& arguments,
                 nxf::CSerializeStream& reply) override {
        if (header.methodId != kCollect)
            return CRMIObject::dispatch(context, header, arguments, reply);
        int32_t coins = 0;
        arguments.read(coins);
        // Only small positive steps count: a client can add, never take away or jump.
        if (coins > 0 && coins <= 10)
            _total = std::min(kMostCoins, _total + coins);
        std::printf("collect %d -> %d\n", int(coins), int(_total));
        std::fflush(stdout);
        nxe::SRMIReplyHeader replyHeader;
        nxe::COutgoing::writeReplyHeader(reply, header, replyHeader, nxe::SRMIReplyHeader::kStatusResult);
        reply.write(_total);
        return nxe::SRMIReplyHeader::kStatusResult;
    }

private:
    int32_t _total = 0;
};

bool parsePort(int argc, char** argv, unsigned short& port) {
    if (argc == 1)
        return true;
    if (argc != 3 || std::strcmp(argv[1], "--port") != 0)
        return false;
    char* end = nullptr;
    const long value = std::strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || value < 0 || value > 65535)
        return false;
    port = static_cast<unsigned short>(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    unsigned short port = 0;
    if (!parsePort(argc, argv, port)) {
        std::fprintf(stderr, "usage: demo_server [--port N]\n");
        return 2;
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);

    nxe::CRMIServer* server = nxe::CRMIServer::instance();
    server->init();
    server->start();
    nxf::CHandle<CounterServant> servant(new CounterServant);
    nxe::CObjectAdapter::instance()->addObject(kIdentity, kCollect, servant);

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
