#pragma once

#include "nxf/base/CAtomic.h"
#include "nxf/base/CLightLock.h"
#include "nxf/memory/CBytesBuffer.h"
#include "nxf/net/INetConnectionImpl.h"
#include "nxf/net/SEndPoint.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <atomic>
#include <deque>
#include <system_error>
#include <vector>

namespace nxf {

// A TCP socket on the polled asio service: one read of at most the read size at a time, and
// one write in flight, with later sends waiting in buffers of their own, in order.
class CASIONetConnectionImpl : public INetConnectionImpl {
public:
    explicit CASIONetConnectionImpl(asio::io_context& service);
    ~CASIONetConnectionImpl() override;
    CASIONetConnectionImpl(const CASIONetConnectionImpl&) = delete;
    CASIONetConnectionImpl& operator=(const CASIONetConnectionImpl&) = delete;

    // Shuts down, cancels and closes the socket; every error on the way is ignored.
    void close() override;
    int closeAfter(int32_t) override { return 0; }
    int send(const char* bytes, int32_t length) override;
    // The records stay empty: this back end does not fill them.
    void getAddresses(SEndPoint&, SEndPoint&) override {}
    long64_t getSendSize() override { return _bytesSent.load(std::memory_order_relaxed); }
    long64_t getRecvSize() override { return _bytesReceived.load(std::memory_order_relaxed); }

    // Prepares the socket, then asks the handler and starts reading when it keeps the
    // connection. Throws asio's system error ("io_control", "set_option") when the socket
    // cannot be prepared.
    virtual void open();

    asio::ip::tcp::socket& socket() { return _socket; }

private:
    void startRead();
    void handleRead(const std::error_code& error, size_t count);
    void endReading(const CHandle<INetConnection>& handler);
    void startSend();
    void handleSend(const std::error_code& error, size_t count);
    CBytesBuffer* takeFreeBuffer();
    void dropWaiting();

    SEndPoint _local;
    SEndPoint _remote;
    CAtomic _sendsStarted;
    asio::ip::tcp::socket _socket;
    CBytesBuffer _readBuffer;
    CLightLock _sendLock;
    // Non-empty while its write is in flight.
    CBytesBuffer* _current;
    std::deque<CBytesBuffer*> _waiting;
    std::vector<CBytesBuffer*> _free;
    std::atomic<long64_t> _bytesSent{0};
    std::atomic<long64_t> _bytesReceived{0};
};

} // namespace nxf
