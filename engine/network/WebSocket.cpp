/*
 * Runs one WebSocket connection across two threads: the main thread starts, sends and closes, and
 * a service thread drives libwebsockets through the methods in the second half. Sending and
 * closing only fill the outgoing queue or change the state and wake the service, which writes or
 * closes when the connection is writable. Events go back through post, which queues delegate calls
 * for the main thread. _stateMutex guards the states and the protocol, _sendMutex the outgoing
 * queue, and _closeMutex the flag that closeAndWait sleeps on.
 */
#include "network/WebSocket.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <libwebsockets.h>

#include "base/Log.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerCustom.h"
#include "io/FileUtils.h"
#include "network/ParsedUri.h"
#include "network/WebSocketServiceThread.h"
#include "scheduler/Scheduler.h"
#include "scheduler/ScheduledWork.h"

namespace gx {
namespace network {

namespace {

// The most payload given to the library in one write; a longer message goes out as several
// fragments.
constexpr std::size_t kFrameSize = 65536;
constexpr std::size_t kReceiveReserve = 4096;
// How long closeAndWait waits for a connection that does not end (a peer that never
// acknowledges the close, a service that cannot run).
constexpr auto kCloseWaitLimit = std::chrono::seconds(10);
// The bytes of a handshake's own text (path, host twice, origin, offered protocols) that fit
// libwebsockets' 4 KB handshake buffer beside the fixed headers and the key.
constexpr std::size_t kHandshakeTextLimit = 3072;

} // namespace

// Queued events share this flag, so it outlives the socket and can still be read after the
// destructor has run.
WebSocket::WebSocket() : _destroyed(std::make_shared<std::atomic<bool>>(false)) {
    _receiveBuffer.reserve(kReceiveReserve);
    WebSocketServiceThread::registerSocket(this);
    // The Director's reset (a soft restart) ends every connection before the game is built again.
    _resetDispatcher.reset(Director::getInstance()->getEventDispatcher());
    _resetListener.reset(
        _resetDispatcher->addCustomEventListener(Director::EVENT_RESET, [this](EventCustom*) {
            if (!*_destroyed)
                closeAndWait();
        }));
}

WebSocket::~WebSocket() {
    // Events already queued for the main thread see this and do nothing.
    *_destroyed = true;
    WebSocketServiceThread::unregisterSocket(this);
    // The listener's callback captures this socket, so it must be out of the dispatcher before the
    // socket is gone.
    if (_resetDispatcher && _resetListener)
        _resetDispatcher->removeEventListener(_resetListener.get());
}

// False is returned only for an empty URL. True means the connect was queued; a later failure
// reaches the delegate as an error followed by a close. Only the delegate's address is kept, so it
// has to outlive the socket's events.
bool WebSocket::start(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols,
                      const std::string& caFilePath) {
    _delegate = &delegate;
    _url = url;
    _caFilePath = caFilePath;
    _functionQueue = ScheduledWork::queueOf();
    if (!_functionQueue)
        log("WebSocket: no main-thread queue; events of %s are not delivered", url.c_str());
    if (url.empty()) {
        // Nothing to connect to: the socket ends at once rather than wait in CONNECTING.
        {
            std::lock_guard<std::mutex> lock(_stateMutex);
            _readyState = State::CLOSED;
        }
        // Two calls, each checking the socket: the error's handler may destroy it.
        post([](WebSocket* socket, Delegate* delegate) {
            delegate->onSocketError(socket, ErrorCode::CONNECTION_FAILURE);
        });
        post([](WebSocket* socket, Delegate* delegate) { delegate->onSocketClose(socket); });
        return false;
    }
    if (protocols != nullptr && !protocols->empty()) {
        // The names are kept in two forms: a list for the virtual host, and a comma-joined text
        // such as "chat,v2" for the handshake.
        _protocols = WebSocketServiceThread::makeProtocolList(*protocols);
        _offeredProtocols.clear();
        for (const std::string& name : *protocols)
            _offeredProtocols += (_offeredProtocols.empty() ? "" : ",") + name;
    }
    if (!_caFilePath.empty()) {
        FileUtils* files = FileUtils::getInstance();
        if (files->isFileExist(_caFilePath))
            _caFilePath = files->fullPathForFilename(_caFilePath);
        else {
            log("WebSocket: CA file %s not found; only the system's CAs are trusted", _caFilePath.c_str());
            _caFilePath.clear();
        }
    }
    {
        // The flag is set before queueing, because the service thread may finish the connection at
        // once and clear it. closeAndWait reads it to learn whether there is a connection to wait
        // for.
        std::lock_guard<std::mutex> lock(_stateMutex);
        _connectionPending = true;
    }
    WebSocketServiceThread::queueConnect(this);
    return true;
}

void WebSocket::sendText(const std::string& text) {
    queueSend(std::vector<char>(text.begin(), text.end()), false);
}

void WebSocket::sendBinary(const unsigned char* data, unsigned int length) {
    // Null with length 0 is let through and sends an empty message.
    if (data == nullptr && length > 0)
        return;
    queueSend(std::vector<char>(data, data + length), true);
}

void WebSocket::queueSend(std::vector<char> bytes, bool binary) {
    // A message given before the socket is open, or once it is closing, is dropped without a
    // report.
    if (getReadyState() != State::OPEN)
        return;
    OutgoingMessage message;
    // lws_write puts the frame header into the LWS_PRE bytes in front of the payload, so that room
    // has to be part of the buffer.
    message.buffer.resize(LWS_PRE + bytes.size());
    std::copy(bytes.begin(), bytes.end(), message.buffer.begin() + LWS_PRE);
    message.length = bytes.size();
    message.binary = binary;
    {
        std::lock_guard<std::mutex> lock(_sendMutex);
        _outgoing.push_back(std::move(message));
    }
    WebSocketServiceThread::wake();
}

// Marks the socket as closing and returns at once. The service thread then ends the connection
// from onWritable, and onConnectionClosed reports it. The first call of close or closeAndWait
// decides how the socket ends; later ones do nothing.
void WebSocket::close() {
    {
        std::lock_guard<std::mutex> lock(_stateMutex);
        if (_closeState != CloseState::NONE)
            return;
        _closeState = CloseState::CLOSING;
        if (_readyState != State::CLOSING && _readyState != State::CLOSED)
            _readyState = State::CLOSING;
    }
    WebSocketServiceThread::wake();
}

// Blocks the caller until the service thread signals the end of the connection or the limit
// passes, then calls the delegate directly, not through the queue. After an earlier close it
// returns without waiting.
void WebSocket::closeAndWait() {
    bool wait = false;
    {
        std::lock_guard<std::mutex> lock(_stateMutex);
        if (_closeState != CloseState::NONE)
            return;
        _closeState = CloseState::WAITING;
        // Already closed: the close is on its way to the delegate and is reported once.
        if (_readyState == State::CLOSED) {
            _closeState = CloseState::CLOSED_AFTER_WAIT;
            return;
        }
        _readyState = State::CLOSING;
        // Read under the same lock that sets WAITING. onConnectionClosed takes that lock too, so
        // it has either cleared the flag already or will see WAITING and signal; the wake-up
        // cannot be missed.
        wait = _connectionPending;
    }
    if (wait) {
        WebSocketServiceThread::wake();
        std::unique_lock<std::mutex> lock(_closeMutex);
        // The predicate covers spurious wake-ups as well as a signal given before the wait began.
        if (!_closeCondition.wait_for(lock, kCloseWaitLimit, [this] { return _connectionGone; }))
            log("WebSocket: %s did not close in time; given up", _url.c_str());
    }
    {
        std::lock_guard<std::mutex> lock(_stateMutex);
        _closeState = CloseState::CLOSED_AFTER_WAIT;
        _readyState = State::CLOSED;
    }
    // This stays the last statement, since the delegate may destroy the socket during the call.
    if (_delegate != nullptr)
        _delegate->onSocketClose(this);
}

WebSocket::State WebSocket::getReadyState() {
    std::lock_guard<std::mutex> lock(_stateMutex);
    return _readyState;
}

std::string WebSocket::getProtocol() {
    std::lock_guard<std::mutex> lock(_stateMutex);
    return _protocol;
}

// Queues a call to the delegate, or drops it when there is no queue or delegate. The lambda tests
// the shared flag before it uses the socket pointer, which may be dangling by then. The test
// protects the call only if the socket is destroyed on the thread that runs the queue.
void WebSocket::post(std::function<void(WebSocket*, Delegate*)> call) {
    if (!_functionQueue || _delegate == nullptr)
        return;
    std::shared_ptr<std::atomic<bool>> destroyed = _destroyed;
    WebSocket* socket = this;
    Delegate* delegate = _delegate;
    _functionQueue.push([destroyed, socket, delegate, call] {
        if (!*destroyed)
            call(socket, delegate);
    });
}

// Service thread

void WebSocket::openConnection(WebSocketServiceThread& service) {
    bool closed = false;
    {
        std::lock_guard<std::mutex> lock(_stateMutex);
        // Closed before its turn came: it stays closed and never connects.
        closed =
            _closeState != CloseState::NONE || _readyState == State::CLOSING || _readyState == State::CLOSED;
        if (!closed)
            _readyState = State::CONNECTING;
    }
    if (closed) {
        // Taking the normal end releases a closeAndWait that is already waiting, and reports the
        // close after a plain close.
        onConnectionClosed();
        return;
    }
    const ParsedUri uri = ParsedUri::parse(_url);
    if (!uri.isValid() || uri.getHostName().empty()) {
        onConnectionError("not a valid address");
        return;
    }
    const std::string hostName = uri.getHostName();
    const std::string path = uri.getPathWithQuery().empty() ? "/" : uri.getPathWithQuery();
    const std::string origin = uri.getAuthority();
    // libwebsockets writes the handshake into one buffer of 4 KB and, past it, fails in a way
    // that leaks: what it would not take is refused here.
    const std::size_t handshakeText =
        path.size() + 2 * hostName.size() + origin.size() + _offeredProtocols.size();
    // With a host name and an origin of 20 bytes each and no protocols, a path of 3012 bytes gives
    // exactly 3072 and passes; one byte more is refused.
    if (handshakeText > kHandshakeTextLimit) {
        onConnectionError("the address and the offered protocols take " + std::to_string(handshakeText) +
                          " bytes of the handshake, past the " + std::to_string(kHandshakeTextLimit) +
                          " it has room for");
        return;
    }
    const int ssl = uri.isSecure() ? LCCSCF_USE_SSL : 0;
    lws_vhost* host = service.createVirtualHost(_protocols, uri.isSecure() ? _caFilePath : std::string());
    if (host == nullptr) {
        onConnectionError("cannot set up the connection");
        return;
    }

    // Zeroed first, so the fields not set below stay null or 0. The text pointers refer to locals
    // that live until the connect call has returned.
    lws_client_connect_info info{};
    info.context = service.getContext();
    info.address = hostName.c_str();
    info.host = hostName.c_str();
    // ParsedUri assigns no default ports, so 0 becomes 443 for a secure scheme and 80 otherwise.
    info.port = uri.getPort() != 0 ? uri.getPort() : (uri.isSecure() ? 443 : 80);
    info.ssl_connection = ssl;
    info.path = path.c_str();
    info.origin = origin.c_str();
    info.protocol = _offeredProtocols.empty() ? nullptr : _offeredProtocols.c_str();
    info.ietf_version_or_minus_one = -1;
    // The library is given the id instead of the object's address, so its user data can never
    // become a dangling pointer.
    info.userdata = reinterpret_cast<void*>(static_cast<std::uintptr_t>(_id));
    info.client_exts = WebSocketServiceThread::clientExtensions();
    info.vhost = host;
    lws* wsi = lws_client_connect_via_info(&info);
    if (wsi == nullptr)
        onConnectionError("cannot connect");
    else
        service.addConnection(wsi, _id);
}

void WebSocket::onHandshakeAnswer(lws* wsi) {
    // Read from the server's answer while its headers are still at hand.
    std::string protocol(static_cast<std::size_t>(lws_hdr_total_length(wsi, WSI_TOKEN_PROTOCOL)) + 1, '\0');
    // The string has one byte more than the header because the copy ends in a null; the resize
    // cuts it off again. A missing header leaves the protocol empty.
    const int length = lws_hdr_copy(wsi, &protocol[0], static_cast<int>(protocol.size()), WSI_TOKEN_PROTOCOL);
    protocol.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    // An extension named in the answer counts as compression here; onWritable then sends empty
    // messages by another way.
    _compressed = lws_hdr_total_length(wsi, WSI_TOKEN_EXTENSIONS) > 0;
    std::lock_guard<std::mutex> lock(_stateMutex);
    _protocol = protocol;
}

void WebSocket::onConnectionOpened(lws* wsi) {
    std::lock_guard<std::mutex> lock(_stateMutex);
    // A close asked for during the handshake wins: no open event is sent, and the requested
    // callback lets onWritable end the connection.
    if (_readyState == State::CLOSING || _readyState == State::CLOSED) {
        lws_callback_on_writable(wsi);
        return;
    }
    _readyState = State::OPEN;
    post([](WebSocket* socket, Delegate* delegate) { delegate->onSocketOpen(socket); });
}

void WebSocket::onConnectionError(const std::string& reason) {
    {
        std::lock_guard<std::mutex> lock(_stateMutex);
        // A second failure report finds the socket CLOSED and adds no further error or close
        // event.
        if (_readyState == State::CLOSED)
            return;
        // CLOSING rather than CLOSED, because onConnectionClosed reports nothing for a socket that
        // is already CLOSED.
        _readyState = State::CLOSING;
    }
    log("WebSocket: connection to %s failed: %s", _url.c_str(),
        reason.empty() ? "no reason given" : reason.c_str());
    // Queued before the close, so the delegate hears of the error first.
    post([](WebSocket* socket, Delegate* delegate) {
        delegate->onSocketError(socket, ErrorCode::CONNECTION_FAILURE);
    });
    onConnectionClosed();
}

// Collects pieces until a message is complete, since a frame may arrive in parts and a message may
// span several frames. Only one message is gathered at a time, in _receiveBuffer.
void WebSocket::onClientReceivedData(lws* wsi, const void* bytes, std::size_t length) {
    if (bytes != nullptr && length > 0) {
        const char* begin = static_cast<const char*>(bytes);
        _receiveBuffer.insert(_receiveBuffer.end(), begin, begin + length);
    }
    // The message is complete only when the current frame has no payload left and is also the
    // final fragment.
    if (lws_remaining_packet_payload(wsi) > 0 || !lws_is_final_fragment(wsi))
        return;
    auto message = std::make_shared<WebSocketData>();
    // The swap hands the bytes over without copying them; the receive buffer then reserves room
    // again for the next message.
    message->buffer.swap(_receiveBuffer);
    _receiveBuffer.reserve(kReceiveReserve);
    message->binary = lws_frame_is_binary(wsi) != 0;
    // The length is taken before the null is added: the text "hi" has length 2 in a buffer of 3
    // bytes.
    message->length = static_cast<std::int64_t>(message->buffer.size());
    if (!message->binary)
        message->buffer.push_back('\0');
    // The shared pointer keeps the message alive until the queued call has run.
    post([message](WebSocket* socket, Delegate* delegate) { delegate->onSocketMessage(socket, *message); });
}

// True when onWritable has something to do: a close to carry out or a message to send. The first
// lock is released before the second is taken, so the two are not nested.
bool WebSocket::wantsWritable() {
    {
        std::lock_guard<std::mutex> lock(_stateMutex);
        if (_readyState == State::CLOSING)
            return true;
    }
    std::lock_guard<std::mutex> lock(_sendMutex);
    return !_outgoing.empty();
}

// Writes at most one frame per callback and asks for another while messages remain. Returning -1
// tells libwebsockets to close the connection, with the reason set just before.
int WebSocket::onWritable(lws* wsi) {
    // Closing comes before sending, so messages still queued at that point do not go out.
    if (getReadyState() == State::CLOSING) {
        lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
        return -1;
    }
    bool failed = false;
    bool more = false;
    {
        std::lock_guard<std::mutex> lock(_sendMutex);
        if (_outgoing.empty())
            return 0;
        OutgoingMessage& message = _outgoing.front();
        // A message of 150000 bytes goes out as frames of 65536, 65536 and 18928 bytes over three
        // callbacks.
        const std::size_t frameLength = std::min(message.length - message.sent, kFrameSize);
        const bool last = message.sent + frameLength == message.length;
        // Only the first frame names the type and later ones are continuations; each frame but the
        // last is marked as not final.
        int flags =
            message.sent == 0 ? (message.binary ? LWS_WRITE_BINARY : LWS_WRITE_TEXT) : LWS_WRITE_CONTINUATION;
        if (!last)
            flags |= LWS_WRITE_NO_FIN;
        // The library keeps what the socket did not take and holds the next writable
        // callback back until it is out, so a frame is always handed over whole.
        const int written = message.length == 0 && _compressed
                                ? writeEmptyFrame(wsi, message.binary)
                                : lws_write(wsi, message.buffer.data() + LWS_PRE + message.sent, frameLength,
                                            static_cast<lws_write_protocol>(flags));
        if (written < 0) {
            failed = true;
            _outgoing.pop_front();
        } else {
            message.sent += frameLength;
            if (last)
                _outgoing.pop_front();
        }
        more = !_outgoing.empty();
    }
    if (failed) {
        log("WebSocket: sending to %s failed; closing", _url.c_str());
        // Called after _sendMutex is released, as close takes _stateMutex. The state is then
        // CLOSING, and the callback requested next ends the connection.
        close();
        lws_callback_on_writable(wsi);
    } else if (more) {
        lws_callback_on_writable(wsi);
    }
    return 0;
}

int WebSocket::writeEmptyFrame(lws* wsi, bool binary) {
    // The library's compression cannot take an empty message (it aborts the process), so
    // one goes out as an uncompressed frame of its own making: final, the opcode, masked,
    // no payload. An uncompressed message is allowed on a compressing connection.
    unsigned char frame[LWS_PRE + 6] = {};
    unsigned char* head = frame + LWS_PRE;
    // The final bit and the opcode together give 0x81 for text and 0x82 for binary.
    head[0] = static_cast<unsigned char>(0x80 | (binary ? 0x2 : 0x1));
    // The mask bit with length 0. The four mask bytes that follow stay zero, which alters nothing
    // as there is no payload.
    head[1] = 0x80;
    // A raw write adds no header, so all six bytes must be taken; a shorter count becomes the
    // negative result that onWritable treats as failure.
    return lws_write(wsi, head, 6, LWS_WRITE_RAW) == 6 ? 0 : -1;
}

// The common end of a connection, also reached after a failure and when it was closed before it
// opened. It either wakes closeAndWait or posts the close event, never both.
void WebSocket::onConnectionClosed() {
    std::lock_guard<std::mutex> lock(_stateMutex);
    _connectionPending = false;
    if (_closeState == CloseState::WAITING) {
        // closeAndWait ends the sequence itself and reports the close.
        std::lock_guard<std::mutex> closeLock(_closeMutex);
        // _closeMutex is taken here while _stateMutex is held. closeAndWait never holds both at
        // once, so the two threads cannot block each other.
        _connectionGone = true;
        _closeCondition.notify_all();
        return;
    }
    // CLOSED here can mean that closeAndWait gave up at its limit and has taken over the report,
    // so a late end adds no second one.
    if (_readyState == State::CLOSED)
        return;
    _readyState = State::CLOSED;
    post([](WebSocket* socket, Delegate* delegate) { delegate->onSocketClose(socket); });
}

} // namespace network
} // namespace gx
