#include "network/WebSocketServiceThread.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <libwebsockets.h>
#include <openssl/ssl.h>

#include "base/Log.h"
#include "network/WebSocket.h"

namespace gx {
namespace network {

// The protocols of one socket's virtual host: the names outlive the entries that point at them.
struct WebSocketProtocolList {
    std::vector<std::string> names;
    std::vector<lws_protocols> entries;
};

namespace {

constexpr std::size_t kReceiveBufferSize = 65536;

// Never destroyed: sockets may outlive static destruction at process exit (a script state
// that is never closed), and the service thread may still look sockets up then.
std::recursive_mutex& s_instanceMutex = *new std::recursive_mutex();
std::map<std::uint64_t, WebSocket*>& s_instances = *new std::map<std::uint64_t, WebSocket*>();
std::uint64_t s_nextSocketId = 0;
WebSocketServiceThread* s_service = nullptr;
// The service thread's own object, for callbacks that come without a connection.
thread_local WebSocketServiceThread* t_service = nullptr;

lws_protocols s_defaultProtocols[2];
unsigned int s_nextProtocolId = 0;

const lws_extension s_extensions[] = {
    {"permessage-deflate", lws_extension_callback_pm_deflate, "permessage-deflate; client_max_window_bits"},
    {"deflate-frame", lws_extension_callback_pm_deflate, "deflate_frame"},
    {nullptr, nullptr, nullptr},
};

void dropLogLine(int, const char*) {}

int callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t length) {
    return WebSocketServiceThread::serviceCallback(wsi, static_cast<int>(reason), user, in, length);
}

WebSocket* findSocket(std::uint64_t id) {
    auto found = s_instances.find(id);
    return found == s_instances.end() ? nullptr : found->second;
}

} // namespace

void WebSocketServiceThread::registerSocket(WebSocket* socket) {
    std::lock_guard<std::recursive_mutex> lock(s_instanceMutex);
    socket->_id = ++s_nextSocketId;
    s_instances[socket->_id] = socket;
}

void WebSocketServiceThread::unregisterSocket(WebSocket* socket) {
    WebSocketServiceThread* service = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(s_instanceMutex);
        s_instances.erase(socket->_id);
        if (s_instances.empty()) {
            service = s_service;
            s_service = nullptr;
        }
    }
    if (service != nullptr) {
        service->stop();
        delete service;
    }
}

void WebSocketServiceThread::stopAtExit() {
    WebSocketServiceThread* service = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(s_instanceMutex);
        service = s_service;
        s_service = nullptr;
    }
    if (service != nullptr) {
        service->stop();
        delete service;
    }
}

void WebSocketServiceThread::queueConnect(WebSocket* socket) {
    std::lock_guard<std::recursive_mutex> lock(s_instanceMutex);
    bool created = false;
    if (s_service == nullptr) {
        s_service = new WebSocketServiceThread();
        created = true;
    }
    {
        std::lock_guard<std::mutex> serviceLock(s_service->_serviceMutex);
        s_service->_connectQueue.push_back(socket->_id);
        if (s_service->_context != nullptr)
            lws_cancel_service(s_service->_context);
    }
    if (created) {
        try {
            s_service->_thread = std::thread(&WebSocketServiceThread::run, s_service);
        } catch (const std::system_error& error) {
            // The queued connect stays queued: the socket reports nothing, as without a context.
            log("WebSocket: cannot start the service thread: %s", error.what());
        }
    }
}

void WebSocketServiceThread::wake() {
    std::lock_guard<std::recursive_mutex> lock(s_instanceMutex);
    if (s_service == nullptr)
        return;
    std::lock_guard<std::mutex> serviceLock(s_service->_serviceMutex);
    if (s_service->_context != nullptr)
        lws_cancel_service(s_service->_context);
    s_service->_idle.notify_all();
}

std::shared_ptr<WebSocketProtocolList>
WebSocketServiceThread::makeProtocolList(const std::vector<std::string>& names) {
    auto list = std::make_shared<WebSocketProtocolList>();
    list->names = names;
    list->entries.resize(names.size() + 1);
    for (std::size_t i = 0; i < names.size(); ++i) {
        lws_protocols& entry = list->entries[i];
        entry = lws_protocols();
        entry.name = list->names[i].c_str();
        entry.callback = callback;
        entry.rx_buffer_size = kReceiveBufferSize;
        entry.id = ++s_nextProtocolId;
    }
    list->entries.back() = lws_protocols();
    return list;
}

const void* WebSocketServiceThread::clientExtensions() {
    return s_extensions;
}

void WebSocketServiceThread::stop() {
    {
        std::lock_guard<std::mutex> lock(_serviceMutex);
        _quit = true;
        if (_context != nullptr)
            lws_cancel_service(_context);
        _idle.notify_all();
    }
    if (_thread.joinable())
        _thread.join();
}

void WebSocketServiceThread::run() {
    t_service = this;
    if (s_defaultProtocols[0].callback == nullptr) {
        s_defaultProtocols[0].name = "";
        s_defaultProtocols[0].callback = callback;
        s_defaultProtocols[0].rx_buffer_size = kReceiveBufferSize;
        s_defaultProtocols[0].id = 4294967295u;
    }
    lws_set_log_level(LLL_ERR | LLL_WARN, dropLogLine);

    lws_context_creation_info info{};
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = s_defaultProtocols;
    info.gid = -1;
    info.uid = -1;
    info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT | LWS_SERVER_OPTION_EXPLICIT_VHOSTS;
    lws_context* context = lws_create_context(&info);
    // Registered after the context made the TLS library register its own clean-up, so that
    // it runs first: a process that exits with sockets alive stops this thread before the
    // library state it uses is gone.
    static std::once_flag exitHook;
    std::call_once(exitHook, [] { std::atexit(&WebSocketServiceThread::stopAtExit); });
    if (context == nullptr)
        log("WebSocket: cannot create the service context; connections wait");
    {
        std::lock_guard<std::mutex> lock(_serviceMutex);
        _context = context;
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(_serviceMutex);
            if (_quit)
                break;
        }
        servicePass();
    }
    {
        std::lock_guard<std::mutex> lock(_serviceMutex);
        _context = nullptr;
    }
    // Closes every connection left; their callbacks find no socket.
    if (context != nullptr)
        lws_context_destroy(context);
    _connections.clear();
    _virtualHosts.clear();
}

void WebSocketServiceThread::servicePass() {
    std::vector<std::uint64_t> connects;
    {
        std::unique_lock<std::mutex> lock(_serviceMutex);
        if (_context == nullptr) {
            _idle.wait_for(lock, std::chrono::milliseconds(50), [this] { return _quit; });
            return;
        }
        connects.swap(_connectQueue);
    }
    {
        std::lock_guard<std::recursive_mutex> lock(s_instanceMutex);
        for (std::uint64_t id : connects)
            if (WebSocket* socket = findSocket(id))
                socket->openConnection(*this);
        // Sends and closes happen in writable callbacks; a connection whose socket is gone
        // is asked too, so that its callback can close it.
        for (const auto& connection : _connections) {
            WebSocket* socket = findSocket(connection.second);
            if (socket == nullptr || socket->wantsWritable())
                lws_callback_on_writable(connection.first);
        }
    }
    // Sleeps until network activity, a timer of the library, or wake().
    lws_service(_context, 0);
}

lws_vhost* WebSocketServiceThread::createVirtualHost(const std::shared_ptr<WebSocketProtocolList>& protocols,
                                                     const std::string& caFilePath) {
    _virtualHosts.push_back(VirtualHostRecord{protocols, "ws-" + std::to_string(++_virtualHostCount)});
    lws_context_creation_info info{};
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = protocols ? protocols->entries.data() : s_defaultProtocols;
    info.extensions = s_extensions;
    info.vhost_name = _virtualHosts.back().name.c_str();
    info.gid = -1;
    info.uid = -1;
    info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
    // The library shares one TLS context among hosts of equal settings, so the CA file
    // must be one of them, not only something loaded into the context afterwards.
    info.client_ssl_ca_filepath = caFilePath.empty() ? nullptr : caFilePath.c_str();
    return lws_create_vhost(_context, &info);
}

void WebSocketServiceThread::addConnection(lws* wsi, std::uint64_t socketId) {
    _connections[wsi] = socketId;
}

void WebSocketServiceThread::loadVerifyLocations(void* sslContext) {
    // The system's trust store, also beside a CA file of the socket's.
    if (SSL_CTX_set_default_verify_paths(static_cast<SSL_CTX*>(sslContext)) != 1)
        log("WebSocket: cannot read the system's CA certificates");
}

int WebSocketServiceThread::serviceCallback(lws* wsi, int reason, void* user, void* in, std::size_t length) {
    if (reason == LWS_CALLBACK_OPENSSL_LOAD_EXTRA_CLIENT_VERIFY_CERTS) {
        loadVerifyLocations(user);
        return 0;
    }
    if (wsi == nullptr || user == nullptr)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(s_instanceMutex);
    if ((reason == LWS_CALLBACK_WSI_DESTROY || reason == LWS_CALLBACK_CLIENT_CONNECTION_ERROR) &&
        t_service != nullptr)
        t_service->_connections.erase(wsi);
    WebSocket* socket = findSocket(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(user)));
    if (socket == nullptr) {
        // The socket is gone: its connection ends at the first chance.
        const bool live = reason == LWS_CALLBACK_CLIENT_ESTABLISHED ||
                          reason == LWS_CALLBACK_CLIENT_RECEIVE || reason == LWS_CALLBACK_CLIENT_WRITEABLE;
        return live ? -1 : 0;
    }
    return dispatch(socket, wsi, reason, in, length);
}

int WebSocketServiceThread::dispatch(WebSocket* socket, lws* wsi, int reason, void* in, std::size_t length) {
    switch (reason) {
    case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
        socket->onConnectionError(
            in == nullptr ? std::string()
                          : std::string(static_cast<const char*>(in),
                                        length > 0 ? length : std::strlen(static_cast<const char*>(in))));
        return 0;
    case LWS_CALLBACK_CLIENT_FILTER_PRE_ESTABLISH:
        socket->onHandshakeAnswer(wsi);
        return 0;
    case LWS_CALLBACK_CLIENT_ESTABLISHED:
        socket->onConnectionOpened(wsi);
        return 0;
    case LWS_CALLBACK_CLIENT_RECEIVE:
        socket->onClientReceivedData(wsi, in, length);
        return 0;
    case LWS_CALLBACK_CLIENT_WRITEABLE:
        return socket->onWritable(wsi);
    case LWS_CALLBACK_WSI_DESTROY:
        socket->onConnectionClosed();
        return 0;
    default:
        return 0;
    }
}

} // namespace network
} // namespace gx
