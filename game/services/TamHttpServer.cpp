/*
 * Runs a small debug web server whose requests are answered by a script on the main thread. A
 * server thread claims the single request place in the shared State, queues handleOnMainThread and
 * sleeps; the main thread makes the registry dump or calls the script, which answers through
 * setReply, and then wakes the thread to send the text. With no script registered, files below the
 * root are served instead. One mutex guards the exchange, and the State outlives the server as
 * long as a queued function holds it. Builds without VOSTEL_DEBUG_CONSOLE keep the interface but
 * open no port.
 */
#include "game/services/TamHttpServer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <sstream>
#include <system_error>
#include <vector>

#include "base/Log.h"
#include "io/FileUtils.h"
#include "network/DebugAccess.h"
#include "scheduler/Scheduler.h"
#include "scheduler/ScheduledWork.h"
#include "scripting/LuaEngine.h"
#include "scripting/ScriptValue.h"
#include "game/services/DebugObjectRegistry.h"
#include "host/storage/Settings.h"

#ifdef VOSTEL_DEBUG_CONSOLE
#include <civetweb.h>
#endif

namespace {

// Not a list of alternatives: start listens on each of these that is free at that moment.
const char kPorts[] = "13140,13141,13142,13143,13144,13145,13146";
const char kRegistryQuery[] = "compare_gx_object";

TamHttpServer* s_httpServer = nullptr;

// The first IPv4 address of the name as dotted text, or empty text.
std::string firstIPv4(const char* name) {
    addrinfo hints = {};
    // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr)
        return std::string();
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text)) != nullptr;
    // The address points into this list, so the list is freed after the text has been made from
    // it.
    freeaddrinfo(found);
    return ok ? std::string(text) : std::string();
}

} // namespace

// What the server threads and the main thread share; kept alive by the main-thread
// functions still queued, so a late one finds it even after the server is gone.
struct TamHttpServer::State {
    std::mutex mutex;
    std::condition_variable wake;
    TamHttpServer* server = nullptr; // main thread only; null once the server is destroyed
    // Lets a server thread, which has a plain pointer, obtain a shared one. It is weak because a
    // shared pointer to itself would keep the state alive forever.
    std::weak_ptr<State> self;
    // Set by start; while it is empty, beginRequest turns script requests away.
    gx::ScheduledWork::Queue queue;
    std::string root;
    // 0 means no script, and then requests are treated as file requests.
    int handler = 0;
    // Set by stop to end a wait early and cleared by the next start.
    bool closing = false;
    // The request being handled: its serial number, claimed until finished.
    uint64_t serial = 0;
    // There is room for one request at a time; while this is set, others get the busy reply.
    bool claimed = false;
    bool finished = false;
    std::string url;
    std::string query;
    std::string method;
    bool hasReply = false;
    std::string reply;
};

namespace {

using State = TamHttpServer::State;

// Main thread: hands the claimed request to the dump or the script handler.
void handleOnMainThread(const std::shared_ptr<State>& state, uint64_t serial) {
    std::unique_lock<std::mutex> lock(state->mutex);
    // The queued call may come too late. If request 7 has timed out and request 8 holds the place,
    // the call for 7 sees serial 8 and leaves without touching the newer request.
    if (!state->claimed || state->finished || state->serial != serial || state->server == nullptr)
        return;
    // Copied under the lock because they are used after it is released.
    const std::string query = state->query;
    const int handler = state->handler;
    // The dump takes precedence over the script. Since beginRequest queues nothing without a
    // handler, a script must be registered for the dump to be reachable.
    if (query.find(kRegistryQuery) != std::string::npos) {
        std::string dump;
        DebugObjectRegistry::getInstance().dump(1, dump);
        state->reply = dump;
        state->hasReply = true;
    } else if (handler != 0 && gx::LuaEngine::hasInstance()) {
        {
            // The table holds the server. The handler may destroy the server, and then the
            // table's release ends it, which takes the lock: the table goes first.
            gx::ScriptValueDict table;
            table.emplace("self", gx::ScriptValue(state->server, "gx.Ref"));
            table.emplace("url", gx::ScriptValue(state->url));
            table.emplace("query_string", gx::ScriptValue(query));
            table.emplace("user_data", gx::ScriptValue(std::string()));
            table.emplace("request_method", gx::ScriptValue(state->method));
            // The script calls setReply, which takes the lock itself.
            lock.unlock();
            gx::LuaStack* stack = gx::LuaEngine::getInstance()->getLuaStack();
            stack->pushLuaValueDict(table);
            stack->executeFunctionByHandler(handler, 1);
        }
        lock.lock();
        // While the script ran unlocked, the waiting thread may have given up and another request
        // may have taken the place; marking that one finished would cut it short.
        if (state->serial != serial || !state->claimed)
            return;
    }
    // Also reached when there was neither dump nor script, so the server thread wakes now instead
    // of waiting out its time.
    state->finished = true;
    state->wake.notify_all();
}

#ifdef VOSTEL_DEBUG_CONSOLE

void writeText(mg_connection* connection, const std::string& text) {
    if (!text.empty())
        mg_write(connection, text.data(), text.size());
}

// True when the file the kit would serve resolves inside the root, links followed.
bool servesInsideRoot(const std::string& root, const char* localUri) {
    namespace fs = std::filesystem;
    std::error_code error;
    // Both paths are resolved before they are compared, so ".." and links count by where they
    // lead. A root that does not exist refuses the request.
    const fs::path base = fs::canonical(root, error);
    if (error || localUri == nullptr)
        return false;
    // The leading slash is stripped because joining an absolute path would replace the base. The
    // weak form accepts a target that does not exist, which is left for the web server to answer.
    const fs::path target = fs::weakly_canonical(base / fs::path(localUri).relative_path(), error);
    if (error)
        return false;
    const std::string baseText = base.string();
    const std::string targetText = target.string();
    // The slash after the prefix matters: with the root "/data/wr", the path "/data/wr2/a" shares
    // the prefix but is outside.
    return targetText == baseText ||
           (targetText.compare(0, baseText.size(), baseText) == 0 && targetText[baseText.size()] == '/');
}

// Called by civetweb on its worker threads for each request. Returning 0 lets civetweb serve the
// file; returning 1 says the request has been dealt with here, even if nothing was written.
int beginRequest(mg_connection* connection) {
    const mg_request_info* info = mg_get_request_info(connection);
    auto* state = static_cast<State*>(mg_get_user_data(mg_get_context(connection)));
    if (info == nullptr || state == nullptr)
        return 1;
    std::unique_lock<std::mutex> lock(state->mutex);
    if (state->handler == 0) {
        if (servesInsideRoot(state->root, info->local_uri))
            return 0;
        lock.unlock();
        writeText(connection, "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        return 1;
    }
    if (state->claimed) {
        lock.unlock();
        writeText(connection, TamHttpServer::kBusyReply);
        return 1;
    }
    // No new wait may begin once stop has set closing, since stop goes on to wait for these
    // threads.
    if (state->closing || !state->queue)
        return 1;
    const uint64_t serial = ++state->serial;
    state->claimed = true;
    state->finished = false;
    state->hasReply = false;
    state->reply.clear();
    // civetweb may leave these pointers null, and a std::string must not be made from null.
    state->url = info->request_uri != nullptr ? info->request_uri : "";
    state->query = info->query_string != nullptr ? info->query_string : "";
    state->method = info->request_method != nullptr ? info->request_method : "";
    // The queued function holds the state, so it outlives a server destroyed meanwhile.
    std::shared_ptr<State> shared = state->self.lock();
    if (!shared) {
        // The claim is given back, or later requests would get the busy reply for good.
        state->claimed = false;
        return 1;
    }
    // Pushed with the lock held: the main thread cannot get past its own lock until the wait below
    // releases it, so its wake-up cannot be missed.
    state->queue.push([shared, serial] { handleOnMainThread(shared, serial); });
    // Ends when the main thread has finished, when stop is called or when the time is up. The
    // condition is tested again after each wake-up, so a stray one does no harm.
    state->wake.wait_for(lock, std::chrono::seconds(TamHttpServer::kRequestWaitSeconds),
                         [state] { return state->finished || state->closing; });
    std::string reply;
    const bool answer = state->finished && state->hasReply;
    // Taken out of the state so that the text can be sent after the lock and the claim are gone; a
    // slow receiver then holds up neither the main thread nor the next request.
    if (answer)
        reply.swap(state->reply);
    state->hasReply = false;
    state->claimed = false;
    lock.unlock();
    // Sent exactly as the script gave it, so the reply must bring its own status line and headers.
    // Without an answer nothing is written.
    if (answer)
        writeText(connection, reply);
    return 1;
}

// A nonzero result tells civetweb that the message is handled, which keeps it out of civetweb's
// own log.
int logMessage(const mg_connection*, const char*) {
    return 1;
}

// The ports of the list that the address can take now; a taken one is logged and skipped.
std::string freePorts(const std::string& address, const std::string& ports) {
    in_addr bindAddress = {};
    if (inet_pton(AF_INET, address.c_str(), &bindAddress) != 1) {
        gx::log("TamHttpServer: the bind address %s is not an IPv4 address", address.c_str());
        return std::string();
    }
    std::string options;
    std::istringstream list(ports);
    std::string port;
    while (std::getline(list, port, ',')) {
        const int number = std::atoi(port.c_str());
        const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (probe < 0 || number <= 0 || number > 65535) {
            if (probe >= 0)
                close(probe);
            continue;
        }
        const int yes = 1;
        // Without this, a port still held by closed connections of an earlier run would count as
        // taken.
        setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        sockaddr_in socketAddress = {};
        socketAddress.sin_family = AF_INET;
        socketAddress.sin_port = htons(static_cast<uint16_t>(number));
        socketAddress.sin_addr = bindAddress;
        const bool free =
            bind(probe, reinterpret_cast<sockaddr*>(&socketAddress), sizeof(socketAddress)) == 0;
        // The trial socket has to let go of the port before the web server can bind it.
        close(probe);
        if (!free) {
            gx::log("TamHttpServer: port %d is taken, skipped", number);
            continue;
        }
        if (!options.empty())
            options += ',';
        options += address + ":" + std::to_string(number);
    }
    return options;
}

#endif

} // namespace

// Can return null, because the allocation reports failure that way instead of throwing.
TamHttpServer* TamHttpServer::getInstance() {
    if (s_httpServer == nullptr) {
        s_httpServer = new (std::nothrow) TamHttpServer();
        if (s_httpServer != nullptr)
            s_httpServer->init();
    }
    return s_httpServer;
}

void TamHttpServer::destroyInstance() {
    TamHttpServer* server = s_httpServer;
    // Cleared first, so that a getInstance call made during the teardown does not get the object
    // that is going away.
    s_httpServer = nullptr;
    if (server == nullptr)
        return;
    // A script may still hold the object: the server stops here whatever its count.
    server->stop();
    server->unregisterRequestScript();
    server->release();
}

TamHttpServer::TamHttpServer() : _state(std::make_shared<State>()) {
    _state->server = this;
    // Possible only now: the state cannot refer to itself before the shared pointer to it exists.
    _state->self = _state;
}

TamHttpServer::~TamHttpServer() {
    // Comes first so that no server thread is using the state any more when the rest is taken
    // apart.
    stop();
    unregisterRequestScript();
    std::lock_guard<std::mutex> lock(_state->mutex);
    _state->server = nullptr;
}

void TamHttpServer::init() {
    _ports = kPorts;
    _root = getWritablePath();
    _host = getHostIPAddress();
}

std::string TamHttpServer::getWritablePath() const {
    return gx::FileUtils::getInstance()->getWritablePath();
}

void TamHttpServer::start() {
    // A second call while the server runs does nothing; after stop or a failed start it may be
    // called again.
    if (_root.empty() || _ports.empty() || _context != nullptr)
        return;
#ifdef VOSTEL_DEBUG_CONSOLE
    gx::Scheduler* scheduler = gx::Scheduler::getMain();
    if (scheduler == nullptr) {
        gx::log("TamHttpServer: no main-thread scheduler to hand requests to");
        return;
    }
    // The settings may pick a loopback address only; another one is the start option's.
    using gx::network::DebugAccess;
    const std::string address = DebugAccess::bindAddress(
        DebugAccess::Door::WebServer, host::Settings::standard().getString(kBindAddressSetting, ""));
    const std::string ports = freePorts(address, _ports);
    if (ports.empty()) {
        gx::log("TamHttpServer: no port free on %s", address.c_str());
        return;
    }
    {
        // Filled in before mg_start, because requests can arrive on its threads before that call
        // has returned.
        std::lock_guard<std::mutex> lock(_state->mutex);
        _state->queue = gx::ScheduledWork::queueOf(scheduler);
        _state->root = _root;
        _state->closing = false;
    }
    mg_init_library(0);
    mg_callbacks callbacks = {};
    callbacks.begin_request = beginRequest;
    callbacks.log_message = logMessage;
    // Files are only ever sent as they are: downloaded files in the writable folder must not
    // run as CGI programs or server-side includes.
    const char* options[] = {"listening_ports",
                             ports.c_str(),
                             "document_root",
                             _root.c_str(),
                             "enable_directory_listing",
                             "no",
                             "cgi_pattern",
                             "",
                             "ssi_pattern",
                             "",
                             "num_threads",
                             "8",
                             nullptr};
    // The plain state pointer is what beginRequest gets back as user data, so the state must live
    // until mg_stop has returned.
    _context = mg_start(&callbacks, _state.get(), options);
    if (_context == nullptr)
        gx::log("TamHttpServer: the web server did not start on %s", ports.c_str());
    else
        gx::log("TamHttpServer: listening on %s, no token asked: it serves %s to whoever reaches %s",
                ports.c_str(), _root.c_str(),
                DebugAccess::isLoopback(address) ? "this machine" : "that address");
#else
    gx::log("TamHttpServer: this build has no debug web server");
#endif
}

void TamHttpServer::stop() {
    if (_context == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(_state->mutex);
        // mg_stop waits for the worker threads, and one of them may be waiting for the main
        // thread, which is busy here. Closing wakes it. The lock is released before mg_stop
        // because the woken thread needs it to leave its wait.
        _state->closing = true;
    }
    _state->wake.notify_all();
#ifdef VOSTEL_DEBUG_CONSOLE
    mg_stop(_context);
#endif
    _context = nullptr;
}

std::vector<int> TamHttpServer::getListeningPorts() const {
    std::vector<int> numbers;
#ifdef VOSTEL_DEBUG_CONSOLE
    if (_context == nullptr)
        return numbers;
    // 16 places are more than the 7 ports of the list. A negative count, which signals an error,
    // leaves the result empty.
    mg_server_port ports[16] = {};
    const int count = mg_get_server_ports(_context, 16, ports);
    for (int i = 0; i < count; ++i)
        numbers.push_back(ports[i].port);
#endif
    return numbers;
}

std::string TamHttpServer::getHostIPAddress() {
    char name[256] = {};
    // The last byte stays zero, so even a name that was cut off is terminated.
    if (gethostname(name, sizeof(name) - 1) != 0)
        return std::string();
    return firstIPv4(name);
}

std::string TamHttpServer::getIpByDomainName(const std::string& name) {
    const std::string address = name.empty() ? std::string() : firstIPv4(name.c_str());
    return address.empty() ? std::string("0.0.0.0") : address;
}

// One script at a time: the earlier handler is removed from the engine before the new one is
// stored.
void TamHttpServer::registerRequestScript(int handler) {
    unregisterRequestScript();
    std::lock_guard<std::mutex> lock(_state->mutex);
    _state->handler = handler;
}

void TamHttpServer::unregisterRequestScript() {
    int handler = 0;
    {
        std::lock_guard<std::mutex> lock(_state->mutex);
        handler = _state->handler;
        // Zeroed under the lock, so new requests turn to files at once; the engine is called after
        // the lock is released.
        _state->handler = 0;
    }
    if (handler > 0 && gx::LuaEngine::hasInstance())
        gx::LuaEngine::getInstance()->removeScriptHandler(handler);
}

void TamHttpServer::setReply(const std::string& reply) {
    std::lock_guard<std::mutex> lock(_state->mutex);
    // A reply counts while a request is claimed and unfinished, so the script must call this
    // before its handler returns; later text is dropped. Of several calls for one request, the
    // last one wins.
    if (!_state->claimed || _state->finished)
        return;
    _state->reply = reply;
    _state->hasReply = true;
}
