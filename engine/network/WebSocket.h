#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/RefPtr.h"
#include "scheduler/ScheduledWork.h"

struct lws;

namespace gx {

class EventDispatcher;
class EventListenerCustom;

namespace network {

class WebSocketServiceThread;
struct WebSocketProtocolList;

// One message, as the delegate receives it.
struct WebSocketData {
    // A text message is followed by one zero byte that length does not count.
    std::vector<char> buffer;
    std::int64_t length = 0;
    bool binary = false;

    const char* bytes() const { return buffer.data(); }
};

// A WebSocket client connection. Created, started, used and destroyed on the main thread;
// the network work of every socket runs on one shared service thread, which exists while
// a started socket does. Every event reaches the delegate on the main thread, through the
// Director's main-thread function queue, and never after the socket is destroyed.
//
// TLS peers are verified against the system's trust store and, when start names one, an
// extra CA file; the host name must match the certificate.
class WebSocket {
public:
    enum class State : int { CONNECTING = 0, OPEN = 1, CLOSING = 2, CLOSED = 3 };
    enum class ErrorCode : int { CONNECTION_FAILURE = 1 };

    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void onSocketOpen(WebSocket* socket) = 0;
        virtual void onSocketMessage(WebSocket* socket, const WebSocketData& data) = 0;
        virtual void onSocketClose(WebSocket* socket) = 0;
        // A failure is always followed by onSocketClose.
        virtual void onSocketError(WebSocket* socket, const ErrorCode& error) = 0;
    };

    // Listens for the Director's reset, which closes the socket with closeAndWait.
    WebSocket();
    virtual ~WebSocket();

    // Queues the connection. False for an empty URL. An empty URL, or one that is not a
    // valid address with a host, ends in onSocketError and onSocketClose.
    bool start(Delegate& delegate, const std::string& url,
               const std::vector<std::string>* protocols = nullptr, const std::string& caFilePath = "");

    // Both are dropped unless the socket is open. Messages go out in order, in frames of
    // at most 64 KiB.
    void sendText(const std::string& text);
    void sendBinary(const unsigned char* data, unsigned int length);

    // Asynchronous: onSocketClose follows once the connection is gone. Only the first
    // close or closeAndWait counts.
    void close();
    // Returns when the connection is gone, having called onSocketClose itself (unless the
    // close was already on its way to the delegate).
    void closeAndWait();

    State getReadyState();
    const std::string& getUrl() const { return _url; }
    // The protocol the server chose; empty until the socket is open.
    std::string getProtocol();

private:
    friend class WebSocketServiceThread;

    enum class CloseState : int { NONE = 0, WAITING = 1, CLOSED_AFTER_WAIT = 2, CLOSING = 3 };

    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    void queueSend(std::vector<char> bytes, bool binary);
    // Any thread: hands the call to the main thread, where it runs unless the socket is
    // destroyed by then.
    void post(std::function<void(WebSocket*, Delegate*)> call);

    // Service thread, each while the socket's instance entry is held.
    void openConnection(WebSocketServiceThread& service);
    void onHandshakeAnswer(lws* wsi);
    void onConnectionOpened(lws* wsi);
    void onConnectionError(const std::string& reason);
    void onClientReceivedData(lws* wsi, const void* bytes, std::size_t length);
    int onWritable(lws* wsi);
    int writeEmptyFrame(lws* wsi, bool binary);
    void onConnectionClosed();
    // Queued messages or a close wait for the next writable callback.
    bool wantsWritable();

    std::uint64_t _id = 0;
    std::string _url;
    std::string _caFilePath;
    Delegate* _delegate = nullptr;
    std::shared_ptr<WebSocketProtocolList> _protocols;
    // The names offered in the handshake, joined by ",".
    std::string _offeredProtocols;
    ScheduledWork::Queue _functionQueue;
    std::shared_ptr<std::atomic<bool>> _destroyed;

    // Guards the ready state, the close state, the chosen protocol and the pending flag.
    std::mutex _stateMutex;
    State _readyState = State::CONNECTING;
    CloseState _closeState = CloseState::NONE;
    std::string _protocol;
    // A connect request is queued or its connection lives: its end will be reported.
    bool _connectionPending = false;

    // closeAndWait sleeps on it until the service thread is done with the connection.
    std::mutex _closeMutex;
    std::condition_variable _closeCondition;
    bool _connectionGone = false;

    // Messages not yet handed to the connection, oldest first.
    struct OutgoingMessage {
        // Head room for the frame header in front of the payload.
        std::vector<unsigned char> buffer;
        std::size_t length = 0;
        std::size_t sent = 0;
        bool binary = false;
    };
    std::mutex _sendMutex;
    std::deque<OutgoingMessage> _outgoing;

    // Service thread only: the fragments of the message being received, and whether the
    // server took up compression.
    std::vector<char> _receiveBuffer;
    bool _compressed = false;

    RefPtr<EventDispatcher> _resetDispatcher;
    RefPtr<EventListenerCustom> _resetListener;
};

} // namespace network
} // namespace gx
