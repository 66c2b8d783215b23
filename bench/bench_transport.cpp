// Round trips over loopback through the RMI transport (asio back end, frame or group
// protocol) beside a plain asio ping-pong of the same frames, all against one echo server
// thread. Each is measured twice: waiting for the reply in the kernel (the plain ping-pong's
// blocking read; the transport's service run for one completion at a time), and spinning
// on a non-blocking poll as the main loop polls the transport. On a busy machine the
// spinning figures suffer most, so the waiting ones compare the code paths best.

#include "nxf/net/CAsioService.h"
#include "nxf/net/CASIONetConnectorImpl.h"
#include "nxf/net/IBusinessHandler.h"
#include "nxf/net/IIOHandler.h"
#include "nxf/net/INetConnection.h"
#include "nxf/net/INetConnector.h"
#include "nxf/net/SEndPoint.h"
#include "nxf/protocol/CNxfGroupProtocol.h"
#include "nxf/protocol/CNxfProtocol.h"

#include <benchmark/benchmark.h>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace nxf;

namespace {

constexpr int32_t kFrame = 0x80000;

// Echoes every byte back, one connection after another, until stopped.
class EchoServer {
public:
    EchoServer() {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(_listener, 4);
        socklen_t length = sizeof address;
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] { serve(); });
    }
    ~EchoServer() {
        ::shutdown(_listener, SHUT_RDWR);
        ::close(_listener);
        _thread.join();
    }
    int port() const { return _port; }

private:
    void serve() {
        std::vector<char> buffer(1 << 16);
        for (;;) {
            const int client = ::accept(_listener, nullptr, nullptr);
            if (client < 0)
                return;
            const int on = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            for (;;) {
                const ssize_t n = ::recv(client, buffer.data(), buffer.size(), 0);
                if (n <= 0)
                    break;
                ssize_t sent = 0;
                while (sent < n) {
                    const ssize_t m = ::send(client, buffer.data() + sent, size_t(n - sent), MSG_NOSIGNAL);
                    if (m <= 0)
                        break;
                    sent += m;
                }
            }
            ::close(client);
        }
    }

    int _listener = -1;
    int _port = 0;
    std::thread _thread;
};

EchoServer* g_server = nullptr;

// The engine's side of a connection, reduced to counting the packets that come back.
class BenchConnection : public INetConnection, public IIOHandler, public IBusinessHandler {
public:
    explicit BenchConnection(CProtocol* protocol) : protocol(protocol) {}
    bool onConnected() override { return true; }
    void onDisconnect(int) override {
        ended = true;
        setImpl(CHandle<INetConnectionImpl>());
    }
    void onError(int) override {}
    void onSendResult(bool, int32_t) override {}
    bool onRecv(const char* bytes, int32_t length) override {
        return protocol->handleData(bytes, length, this, this, nullptr) > 0;
    }
    int write(const char* bytes, int32_t length, void*) override {
        return INetConnection::send(bytes, length);
    }
    int close() override { return INetConnection::close(); }
    bool handlePacket(const char*, int32_t, void*) override {
        ++packets;
        return true;
    }

    std::unique_ptr<CProtocol> protocol;
    int64_t packets = 0;
    bool ended = false;
};

class BenchConnector : public INetConnector {
public:
    BenchConnector(CProtocol* prototype, int32_t readSize) : prototype(prototype), readSize(readSize) {}
    bool onConnected(const CHandle<INetConnectionImpl>& impl, CHandle<INetConnection>& out) override {
        connection = new BenchConnection(prototype->clone());
        connection->setImpl(impl);
        // The communicator's settings, but for the read size under test.
        impl->setSendBufferSize(1048576);
        impl->setReadSize(readSize);
        out = connection;
        return true;
    }
    void onConnectError(int, int) override { failed = true; }

    std::unique_ptr<CProtocol> prototype;
    int32_t readSize;
    CHandle<BenchConnection> connection;
    bool failed = false;
};

// Runs completions until done: spinning on poll(), or sleeping until the next completion.
void serveUntil(const std::function<bool()>& done, bool spin) {
    asio::io_context& service = CAsioService::instance();
    while (!done()) {
        if (spin) {
            CAsioService::poll();
        } else {
            service.run_one();
            service.restart();
        }
    }
}

void roundTrips(benchmark::State& state, CProtocol* prototype, bool grouped, bool spin) {
    const std::string payload(size_t(state.range(0)), 'x');
    CHandle<BenchConnector> connector(new BenchConnector(prototype, int32_t(state.range(1))));
    SEndPoint endpoint;
    endpoint.host = "127.0.0.1";
    endpoint.service = std::to_string(g_server->port());
    connector->connect(endpoint, 0);
    serveUntil([&] { return connector->connection || connector->failed; }, true);
    if (!connector->connection) {
        state.SkipWithError("connect failed");
        connector->close();
        return;
    }
    CHandle<BenchConnection> connection = connector->connection;
    int64_t expected = 0;
    for (auto _ : state) {
        connection->protocol->sendData(payload.data(), int32_t(payload.size()), connection.get(), nullptr);
        if (grouped)
            connection->protocol->flush(connection.get(), nullptr);
        ++expected;
        serveUntil([&] { return connection->packets == expected || connection->ended; }, spin);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(payload.size()) * 2);
    connection->close();
    serveUntil([&] { return connection->ended; }, true);
    connector->connection.reset();
    connector->close();
}

CNxfProtocol* frames() {
    return new CNxfProtocol(kFrame, kFrame, false, 4096, false);
}

// The stack of a session connection: one group of one packet flushed per round trip.
CProtocol* groups() {
    return new CNxfGroupProtocol(0x40000, frames(), 0, 0);
}

void BM_TransportFrameRoundTrip(benchmark::State& state) {
    roundTrips(state, frames(), false, false);
}

void BM_TransportGroupRoundTrip(benchmark::State& state) {
    roundTrips(state, groups(), true, false);
}

void BM_TransportFramePolledRoundTrip(benchmark::State& state) {
    roundTrips(state, frames(), false, true);
}

void BM_TransportGroupPolledRoundTrip(benchmark::State& state) {
    roundTrips(state, groups(), true, true);
}

std::string frameOf(size_t size) {
    std::string frame(5 + size, 'x');
    frame[0] = 0x10;
    for (int i = 0; i < 4; ++i)
        frame[1 + i] = char(size >> (8 * i) & 0xFF);
    return frame;
}

// The ping-pong as plain asio code would write it: blocking write, blocking read.
void BM_PlainAsioRoundTrip(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    const std::string frame = frameOf(size);
    std::vector<char> reply(frame.size());
    asio::io_context service;
    asio::ip::tcp::socket socket(service);
    socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), uint16_t(g_server->port())));
    socket.set_option(asio::ip::tcp::no_delay(true));
    for (auto _ : state) {
        asio::write(socket, asio::buffer(frame));
        asio::read(socket, asio::buffer(reply));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(size) * 2);
}

// The same ping-pong driven as the transport is: asynchronous operations on a service
// that is polled, never run, so both sides spin alike between round trips.
void BM_PlainAsioPolledRoundTrip(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    const std::string frame = frameOf(size);
    std::vector<char> reply(frame.size());
    asio::io_context service;
    asio::ip::tcp::socket socket(service);
    socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), uint16_t(g_server->port())));
    socket.set_option(asio::ip::tcp::no_delay(true));
    for (auto _ : state) {
        bool wrote = false;
        bool read = false;
        asio::async_write(socket, asio::buffer(frame), [&](const std::error_code&, size_t) { wrote = true; });
        asio::async_read(socket, asio::buffer(reply), [&](const std::error_code&, size_t) { read = true; });
        while (!wrote || !read) {
            service.poll();
            service.restart();
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(size) * 2);
}

// Arguments: the payload size, and for the transport the read size of the connection
// (4096 is what every session connection uses; 65536 shows what a larger one buys).
BENCHMARK(BM_PlainAsioRoundTrip)->Arg(64)->Arg(16384)->UseRealTime();
BENCHMARK(BM_TransportFrameRoundTrip)
    ->Args({64, 4096})
    ->Args({16384, 4096})
    ->Args({16384, 65536})
    ->UseRealTime();
BENCHMARK(BM_TransportGroupRoundTrip)
    ->Args({64, 4096})
    ->Args({16384, 4096})
    ->Args({16384, 65536})
    ->UseRealTime();
BENCHMARK(BM_PlainAsioPolledRoundTrip)->Arg(64)->Arg(16384)->UseRealTime();
BENCHMARK(BM_TransportFramePolledRoundTrip)
    ->Args({64, 4096})
    ->Args({16384, 4096})
    ->Args({16384, 65536})
    ->UseRealTime();
BENCHMARK(BM_TransportGroupPolledRoundTrip)
    ->Args({64, 4096})
    ->Args({16384, 4096})
    ->Args({16384, 65536})
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    EchoServer server;
    g_server = &server;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_server = nullptr;
    return 0;
}
