#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct lws;
struct lws_context;
struct lws_vhost;

namespace gx {
namespace network {

class WebSocket;
struct WebSocketProtocolList;

// The one thread that runs the network work of every WebSocket, over one libwebsockets
// context. It starts with the first started socket and ends, closing what is left, when
// the last socket is destroyed.
//
// Sockets are known to it by a number that is never reused, which is also what each
// connection carries as its user data; a connection whose socket is gone is closed at its
// next callback. The socket list's lock is held across every callback, so a socket is not
// destroyed while its callback runs.
class WebSocketServiceThread {
public:
    // Main thread.
    static void registerSocket(WebSocket* socket);
    // Main thread. Stops and joins the thread after the last socket.
    static void unregisterSocket(WebSocket* socket);
    // Main thread. Starts the thread when none runs.
    static void queueConnect(WebSocket* socket);
    // Any thread: the next service pass looks at queued work now.
    static void wake();

    static std::shared_ptr<WebSocketProtocolList> makeProtocolList(const std::vector<std::string>& names);

    // Service thread, from WebSocket::openConnection: a virtual host for one connection.
    lws_vhost* createVirtualHost(const std::shared_ptr<WebSocketProtocolList>& protocols,
                                 const std::string& caFilePath);
    lws_context* getContext() const { return _context; }
    // The extensions offered in every handshake.
    static const void* clientExtensions();
    void addConnection(lws* wsi, std::uint64_t socketId);

    // Every callback of the library, on the service thread.
    static int serviceCallback(lws* wsi, int reason, void* user, void* in, std::size_t length);

private:
    WebSocketServiceThread() = default;
    ~WebSocketServiceThread() = default;

    static void stopAtExit();
    void run();
    void servicePass();
    void stop();
    static void loadVerifyLocations(void* sslContext);

    static int dispatch(WebSocket* socket, lws* wsi, int reason, void* in, std::size_t length);

    std::thread _thread;

    // Guards the context pointer (for wake), the connect queue and the quit flag.
    std::mutex _serviceMutex;
    std::condition_variable _idle;
    lws_context* _context = nullptr;
    std::vector<std::uint64_t> _connectQueue;
    bool _quit = false;

    // Service thread only.
    std::map<lws*, std::uint64_t> _connections;
    // Virtual hosts keep pointers to their protocol list and name until the context goes.
    struct VirtualHostRecord {
        std::shared_ptr<WebSocketProtocolList> protocols;
        std::string name;
    };
    std::list<VirtualHostRecord> _virtualHosts;
    std::uint64_t _virtualHostCount = 0;
};

} // namespace network
} // namespace gx
