/*
 * Runs one TCP connection on asio. Reading is a chain: startRead() asks for bytes, handleRead()
 * passes them to the handler, and the next read starts only if the handler agrees. Writing goes
 * one buffer at a time: _current is being written while it holds bytes, later sends line up in
 * _waiting, and emptied buffers rest in _free, all under _sendLock. Pending operations hold a
 * handle to the connection, so it outlives them.
 */
#include "nxf/net/CASIONetConnectionImpl.h"

#include "nxf/logger/CLogger.h"
#include "nxf/memory/CCountHandler.h"
#include "nxf/net/INetConnection.h"

#include <asio/write.hpp>

namespace nxf {

namespace {
CCountHandler liveConnections("CASIONetConnectionImpl");
CCountHandler sendsStarted("CASIONetConnectionImpl Message_Block Send");
CCountHandler readsDone("CASIONetConnectionImpl Message_Block Recv");
CCountHandler sendsStartedTotal("CASIONetConnectionImpl Message_Block In Send");
} // namespace

CASIONetConnectionImpl::CASIONetConnectionImpl(asio::io_context& service)
    : _socket(service), _readBuffer(readSize()), _current(new CBytesBuffer(sendBufferSize())) {
    liveConnections.increment();
}

CASIONetConnectionImpl::~CASIONetConnectionImpl() {
    // A buffer is in exactly one of the three places, so each is deleted once.
    delete _current;
    for (CBytesBuffer* buffer : _waiting)
        delete buffer;
    for (CBytesBuffer* buffer : _free)
        delete buffer;
    liveConnections.decrement();
}

void CASIONetConnectionImpl::close() {
    // Errors are ignored, so closing a socket that is already closed does no harm.
    std::error_code ignored;
    _socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    _socket.cancel(ignored);
    _socket.close(ignored);
}

void CASIONetConnectionImpl::open() {
    std::error_code error;
    _socket.non_blocking(true, error);
    if (error)
        throw std::system_error(error, "io_control");
    _socket.set_option(asio::ip::tcp::no_delay(true), error);
    if (error)
        throw std::system_error(error, "set_option");

    // Keeps the connection alive to the end of open(), even if letting the handler go drops the
    // other handles.
    CHandle<CASIONetConnectionImpl> self(this);
    CHandle<INetConnection> handler = getHandler();
    bool keep = false;
    if (handler) {
        try {
            keep = handler->onConnected();
        } catch (...) {
            close();
            setHandler(CHandle<INetConnection>());
            throw;
        }
    }
    if (keep) {
        startRead();
        return;
    }
    close();
    setHandler(CHandle<INetConnection>());
}

void CASIONetConnectionImpl::startRead() {
    // The size is asked for before each read, and the buffer grows if it has become larger. One
    // read is pending at a time, so the buffer is not touched while asio fills it.
    const int32_t size = readSize();
    if (_readBuffer.capacity() < size)
        _readBuffer.reserve(size);
    CHandle<CASIONetConnectionImpl> self(this);
    _socket.async_read_some(
        asio::buffer(_readBuffer.data(), size_t(size)),
        [self](const std::error_code& error, size_t count) { self->handleRead(error, count); });
}

void CASIONetConnectionImpl::handleRead(const std::error_code& error, size_t count) {
    CHandle<INetConnection> handler = getHandler();
    if (!handler) {
        close();
        return;
    }
    // asio reports the peer's orderly close as an error too, so that also ends here.
    if (error) {
        CLogger::instance()->log("tam recv data error:%s", error.message().c_str());
        endReading(handler);
        return;
    }
    if (count == 0) {
        startRead();
        return;
    }
    _bytesReceived.fetch_add(long64_t(count), std::memory_order_relaxed);
    readsDone.increment();
    // Stays false if onRecv() throws, which then ends the connection just as a refusal does.
    bool keep = false;
    try {
        keep = handler->onRecv(_readBuffer.data(), int32_t(count));
    } catch (...) {
        // A handler that fails on its bytes has refused them.
    }
    if (keep)
        startRead();
    else
        endReading(handler);
}

// Tells the handler with 0 that reading ended; a failed write is told with 1 in handleSend().
void CASIONetConnectionImpl::endReading(const CHandle<INetConnection>& handler) {
    try {
        handler->onDisconnect(0);
    } catch (...) {
    }
    // Reading is over, so the handler hears nothing more from this socket: letting it go
    // here breaks the connection <-> handler cycle whatever the handler does.
    setHandler(CHandle<INetConnection>());
    close();
}

// Needs _sendLock held. The caller must put the buffer into one of the lists again, or it leaks.
CBytesBuffer* CASIONetConnectionImpl::takeFreeBuffer() {
    if (_free.empty())
        return new CBytesBuffer(sendBufferSize());
    CBytesBuffer* buffer = _free.back();
    _free.pop_back();
    return buffer;
}

// 0 means the bytes were accepted, not that they are sent; -1 means there is no handler or the
// arguments are bad.
int CASIONetConnectionImpl::send(const char* bytes, int32_t length) {
    if (!getHandler()) {
        close();
        return -1;
    }
    if (length < 0 || (length > 0 && !bytes))
        return -1;
    if (length == 0)
        return 0;
    CLightLockGuard guard(_sendLock);
    // Bytes in _current mean a write is under way. Appending to it could move the memory asio is
    // reading, so new bytes get a buffer of their own: of sends A, B and C in a row, A is written
    // while B and C wait in order.
    if (_current->size() > 0) {
        CBytesBuffer* buffer = takeFreeBuffer();
        try {
            buffer->append(bytes, length);
        } catch (...) {
            _free.push_back(buffer);
            throw;
        }
        _waiting.push_back(buffer);
        return 0;
    }
    _current->append(bytes, length);
    startSend();
    return 0;
}

// Needs _sendLock held and a filled _current. asio does not call the completion handler from
// inside async_write, so handleSend() cannot try to take the lock again here.
void CASIONetConnectionImpl::startSend() {
    _sendsStarted.increment();
    sendsStarted.increment();
    sendsStartedTotal.increment();
    CHandle<CASIONetConnectionImpl> self(this);
    // asio's composed write keeps writing until every byte of the buffer is out.
    asio::async_write(_socket, asio::buffer(_current->data(), size_t(_current->size())),
                      [self](const std::error_code& error, size_t count) { self->handleSend(error, count); });
}

// Needs _sendLock held; the buffers are kept for reuse, only their bytes go.
void CASIONetConnectionImpl::dropWaiting() {
    for (CBytesBuffer* buffer : _waiting) {
        buffer->clear();
        _free.push_back(buffer);
    }
    _waiting.clear();
}

void CASIONetConnectionImpl::handleSend(const std::error_code& error, size_t count) {
    CHandle<INetConnection> handler = getHandler();
    if (!handler) {
        {
            CLightLockGuard guard(_sendLock);
            _current->clear();
            dropWaiting();
        }
        close();
        return;
    }
    if (error) {
        {
            // Later bytes cannot follow the ones that were lost: they are dropped too.
            CLightLockGuard guard(_sendLock);
            _current->clear();
            dropWaiting();
        }
        CLogger::instance()->log("tam send data error:%s", error.message().c_str());
        // The lock is already released, so the handler may call send() from onDisconnect().
        try {
            handler->onDisconnect(1);
        } catch (...) {
        }
        return;
    }
    _bytesSent.fetch_add(long64_t(count), std::memory_order_relaxed);
    CLightLockGuard guard(_sendLock);
    // An empty _current is what tells send() that no write is running, so it must be cleared
    // before the lock goes.
    _current->clear();
    if (_waiting.empty())
        return;
    // The written buffer goes to the free list and the oldest waiting one takes its place, which
    // keeps the bytes in the order they were sent.
    _free.push_back(_current);
    _current = _waiting.front();
    _waiting.pop_front();
    startSend();
}

} // namespace nxf
