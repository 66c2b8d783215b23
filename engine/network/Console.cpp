/*
 * Serves a line-based debug console over IPv4 or a local socket. listenOnTCP binds a socket and
 * hands it to listenOnFileDescriptor, which judges the bound address, sets up what the serving
 * thread reads and then starts it. That thread polls the listener and its clients, runs one
 * command at a time through parseCommand and passes queued log lines on. It changes the client
 * tables without a lock, while the command map and the log queue, which other threads may reach,
 * have a mutex each. When a token is set, a client's first line goes to checkToken before any
 * command is read.
 */
#include "network/Console.h"

#include "director/Director.h"
#include "io/FileUtils.h"
#include "io/WritableFolders.h"
#include "base/Log.h"
#include "network/DebugAccess.h"
#include "scheduler/Scheduler.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace gx {

namespace {

// The longest an idle poll lasts, and so about how long a stop request or a queued log line waits
// when no client is being served.
constexpr int kReadinessWaitMs = 16;
constexpr int kListenBacklog = 50;
constexpr size_t kFormatBufferSize = 16386;
// A client that goes silent in the middle of a line, or stops reading its replies,
// would otherwise hold the serving thread (and stop()) for good.
constexpr int kPeerSilenceSeconds = 2;

const char kUnknownCommand[] = "Unknown command. Type 'help' for options\n";
const char kTokenPrompt[] = "token: ";
const char kWrongToken[] = "Wrong token\n";
const char kUnknownError[] = "Unknown error!\n";
const char kTooManyWrongTokens[] = "Too many wrong tokens: try again later\n";

// After a wrong token a peer is turned away for a second, twice as long after each further
// one, up to a minute; a right token forgets its count.
constexpr std::chrono::milliseconds kFirstWrongTokenWait{1000};
constexpr std::chrono::milliseconds kLongestWrongTokenWait{60000};
// A threshold, not a hard limit: beyond it peerMayTry clears out expired waits, while peers still
// waiting stay in the map.
constexpr size_t kMaxPeersRemembered = 1024;

// The log sink is a plain function, so it reaches the console through this pointer.
std::atomic<Console*> s_logConsole{nullptr};

void relayLogLine(const char* line) {
    if (Console* console = s_logConsole.load())
        console->log(line);
}

// The result is dropped on purpose: the loop finds a lost peer through poll, so callers need no
// error path of their own.
void sendBytes(int socket, const void* data, size_t size) {
    // A peer that went away makes the send fail instead of raising SIGPIPE.
    (void)::send(socket, data, size, MSG_NOSIGNAL);
}

// One byte; 1 read, 0 closed peer, -1 error (EINTR is the caller's to retry).
ssize_t readByte(int socket, char* byte) {
    return ::recv(socket, byte, 1, 0);
}

} // namespace

Console::Console()
    : _touchIdGenerator(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count())) {
    addBuiltInCommands();
    // Unset first, so no logger is inside the sink while the target changes.
    setLogConsoleSink(nullptr);
    // The newest console takes over the log; one built earlier stops receiving lines.
    s_logConsole.store(this);
    setLogConsoleSink(relayLogLine);
}

Console::~Console() {
    stop();
    // Only the console that holds the log detaches it, so destroying an older one does not silence
    // a newer one. The sink is unset before the pointer is cleared, the same order as in the
    // constructor.
    if (s_logConsole.load() == this) {
        setLogConsoleSink(nullptr);
        s_logConsole.store(nullptr);
    }
}

// Returns false with everything it opened closed again. On success the listening socket belongs to
// the serving thread, which closes it when its loop ends.
bool Console::listenOnTCP(int port) {
    // Asked first: a refused listen leaves a running console as it is.
    if (_thread.joinable()) {
        gx::log("Console already started. 'stop' it before calling 'listen' again");
        return false;
    }
    char portText[16];
    std::snprintf(portText, sizeof(portText), "%d", port);

    addrinfo hints = {};
    // A null host with AI_PASSIVE resolves to the wildcard address, which is replaced below when a
    // bind address is set.
    hints.ai_flags = AI_PASSIVE;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    int lookup = ::getaddrinfo(nullptr, portText, &hints, &addresses);
    if (lookup != 0) {
        std::fprintf(stderr, "net_listen error for %s: %s\n", portText, ::gai_strerror(lookup));
        return false;
    }

    in_addr bindAddress = {};
    // inet_pton returns 1 only for a dotted IPv4 address, so a host name such as localhost is
    // refused here.
    if (!_bindAddress.empty() && ::inet_pton(AF_INET, _bindAddress.c_str(), &bindAddress) != 1) {
        std::fprintf(stderr, "net_listen: invalid bind address %s\n", _bindAddress.c_str());
        ::freeaddrinfo(addresses);
        return false;
    }
    // Checked before anything binds, and again on the bound socket.
    std::string token;
    // No bind address means every interface, so it is judged as 0.0.0.0. The token fetched here is
    // not kept; listenOnFileDescriptor fetches it again for the address really bound.
    if (!admits(_bindAddress.empty() ? "0.0.0.0" : _bindAddress, &token)) {
        ::freeaddrinfo(addresses);
        return false;
    }

    int listenSocket = -1;
    const addrinfo* bound = nullptr;
    int bindError = 0;
    for (const addrinfo* address = addresses; address != nullptr; address = address->ai_next) {
        int candidate =
            ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (candidate < 0) {
            bindError = errno;
            continue;
        }
        // Lets a restarted console bind its port again while connections of the previous run are
        // still in TIME_WAIT.
        int on = 1;
        ::setsockopt(candidate, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        if (!_bindAddress.empty())
            reinterpret_cast<sockaddr_in*>(address->ai_addr)->sin_addr = bindAddress;
        if (::bind(candidate, address->ai_addr, address->ai_addrlen) == 0) {
            listenSocket = candidate;
            bound = address;
            break;
        }
        // Saved before close(), which may overwrite errno; if no candidate binds, the last failure
        // is the one printed.
        bindError = errno;
        ::close(candidate);
    }
    if (listenSocket < 0) {
        std::fprintf(stderr, "net_listen: %s\n", std::strerror(bindError));
        ::freeaddrinfo(addresses);
        return false;
    }
    if (::listen(listenSocket, kListenBacklog) != 0) {
        std::fprintf(stderr, "net_listen: %s\n", std::strerror(errno));
        ::close(listenSocket);
        ::freeaddrinfo(addresses);
        return false;
    }

    (void)bound;
    ::freeaddrinfo(addresses);

    if (!listenOnFileDescriptor(listenSocket)) {
        ::close(listenSocket);
        return false;
    }
    return true;
}

// Decides whether an address may be listened on and which token guards it. Loopback passes with an
// empty token, which the rest of the class reads as "ask for none"; any other address must equal
// the one allowed at start and have a token to go with it.
bool Console::admits(const std::string& address, std::string* token) {
    token->clear();
    if (network::DebugAccess::isLoopback(address))
        return true;
    if (address != network::DebugAccess::allowedAddress(network::DebugAccess::Door::Console)) {
        gx::log("Console: refused to listen on %s: the console listens on a loopback address unless the "
                "program is started with --debug-console-address %s",
                address.c_str(), address.c_str());
        return false;
    }
    if (network::DebugAccess::consoleToken().empty()) {
        gx::log("Console: refused to listen on %s: a console off the loopback address needs the token "
                "given at start (--debug-console-token or VOSTEL_DEBUG_CONSOLE_TOKEN, %zu to %zu bytes)",
                address.c_str(), network::DebugAccess::kMinTokenLength,
                network::DebugAccess::kMaxTokenLength);
        return false;
    }
    *token = network::DebugAccess::consoleToken();
    return true;
}

// Expects a socket that is already listening, since listen() is not called here. The address is
// taken from the socket itself, so one opened elsewhere meets the same rules as one from
// listenOnTCP. On false the caller still owns the socket; on true the serving thread does.
bool Console::listenOnFileDescriptor(int socket) {
    if (_thread.joinable()) {
        gx::log("Console already started. 'stop' it before calling 'listen' again");
        return false;
    }
    sockaddr_storage bound = {};
    socklen_t length = sizeof(bound);
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        gx::log("Console: refused a socket that is not bound");
        return false;
    }
    std::string token;
    if (bound.ss_family == AF_UNIX) {
        // Reachable from this machine only, as a loopback address is.
        gx::log("Console: listening on a local socket, no token asked (this machine only)");
    } else {
        const auto* inet = reinterpret_cast<const sockaddr_in*>(&bound);
        char addressText[INET_ADDRSTRLEN] = {};
        // The family is tested first, so the address is read as IPv4 only when it is one.
        if (bound.ss_family != AF_INET ||
            ::inet_ntop(AF_INET, &inet->sin_addr, addressText, sizeof(addressText)) == nullptr) {
            gx::log("Console: refused a socket that is neither IPv4 nor local");
            return false;
        }
        if (!admits(addressText, &token))
            return false;
        gx::log("Console: listening on  %s : %d, %s", addressText, ntohs(inet->sin_port),
                token.empty() ? "no token asked (a loopback address: this machine only)"
                              : "guarded by the start token (each client gives it first)");
    }
    // The serving thread is not running: what it reads is set before it starts.
    _token = token;
    _trusted.clear();
    _peers.clear();
    _wrongTokens.clear();
    _listenSocket = socket;
    // Still true after an earlier stop(); left so, the new loop would end before its first pass.
    _endRequested = false;
    // Read here, on the main thread, so the serving thread never asks the Director or
    // the file layer for them while a reset may be replacing either.
    _mainThreadQueue = Director::exists() ? ScheduledWork::queueOf(Director::getInstance()->getScheduler())
                                          : ScheduledWork::Queue();
    // Uploads land below the writable folder only where that folder is one the file layer may
    // change: a writable path a script moved elsewhere takes none.
    const std::string writable = FileUtils::getInstance()->getWritablePath();
    _uploadGate = WritableFolders::gate();
    _uploadFolder = _uploadGate.admits(writable, true) ? writable + "upload/" : std::string();
    // Set before the thread starts, so it cannot overwrite the false that loop() stores on its way
    // out.
    _running = true;
    _thread = std::thread(&Console::loop, this);
    return true;
}

// Waits until the serving thread has closed its sockets, except when called on that thread, where
// joining itself would deadlock. In that case the thread stays joinable, and listening again is
// refused until another thread calls stop().
void Console::stop() {
    if (!_thread.joinable())
        return;
    _endRequested = true;
    // An added command may stop the console from the serving thread; it ends after this pass.
    if (_thread.get_id() == std::this_thread::get_id())
        return;
    _thread.join();
}

// Read by the next listenOnTCP; a console already listening keeps its address. An empty string
// means every interface.
void Console::setBindAddress(const std::string& address) {
    _bindAddress = address;
}

// A command with a name already in use replaces the earlier one. The lock is needed because
// parseCommand looks names up on the serving thread.
void Console::addCommand(const Command& command) {
    std::lock_guard<std::mutex> lock(_commandsMutex);
    _commands[command.name] = command;
}

// Lines logged while debug strings are off are dropped, not kept for later. The text is copied, so
// the caller may reuse its buffer at once.
void Console::log(const char* text) {
    if (!_sendDebugStrings.load() || text == nullptr)
        return;
    std::lock_guard<std::mutex> lock(_debugStringsMutex);
    _debugStrings.emplace_back(text);
}

// Each pass accepts at most one client and serves at most one command per readable client, so a
// client that sends many lines cannot starve the others; its next line makes the following poll
// return at once.
void Console::loop() {
    // Named, so a look at the process's threads finds the console.
    ::pthread_setname_np(::pthread_self(), "gx-console");
    std::vector<pollfd> watched;
    std::vector<int> dropped;
    while (!_endRequested.load()) {
        watched.clear();
        // The listener stays in slot 0 and clients follow from slot 1, which the index loop below
        // relies on. The set is rebuilt each pass because clients come and go.
        watched.push_back({_listenSocket, POLLIN, 0});
        for (int client : _clients)
            watched.push_back({client, POLLIN, 0});

        int ready = ::poll(watched.data(), watched.size(), kReadinessWaitMs);
        if (ready < 0) {
            if (errno != EINTR) {
                log("Abnormal error in poll()\n");
                // A wait that fails at once would otherwise turn the loop into a spin.
                std::this_thread::sleep_for(std::chrono::milliseconds(kReadinessWaitMs));
            }
            continue;
        }
        if (ready > 0) {
            if (watched[0].revents & POLLIN)
                addClient();
            dropped.clear();
            for (size_t i = 1; i < watched.size(); ++i) {
                const pollfd& entry = watched[i];
                if (entry.revents == 0 ||
                    std::find(_exiting.begin(), _exiting.end(), entry.fd) != _exiting.end())
                    continue;
                int waiting = 0;
                // Readable with nothing waiting: the peer is gone. Dropping it keeps a
                // dead client from waking every wait at once.
                if (!(entry.revents & POLLIN) || ::ioctl(entry.fd, FIONREAD, &waiting) < 0 || waiting <= 0) {
                    dropped.push_back(entry.fd);
                    continue;
                }
                // Shares ownership of the socket while the command runs, so work handed to another
                // thread can take a share and keep the descriptor open.
                _currentClient = _clientSockets[entry.fd];
                if (!parseCommand(entry.fd))
                    dropped.push_back(entry.fd);
                _currentClient.reset();
            }
            // A client can be on both lists; dropClient ignores the second mention.
            dropped.insert(dropped.end(), _exiting.begin(), _exiting.end());
            _exiting.clear();
            for (int client : dropped)
                dropClient(client);
        }
        // Runs after a timeout too, so log lines reach clients that send nothing.
        relayDebugStrings();
    }
    closeClients();
    ::close(_listenSocket);
    _listenSocket = -1;
    _running = false;
}

void Console::addClient() {
    sockaddr_storage from = {};
    socklen_t fromLength = sizeof(from);
    int client = ::accept4(_listenSocket, reinterpret_cast<sockaddr*>(&from), &fromLength, SOCK_CLOEXEC);
    if (client < 0)
        return;
    // The IPv4 address in host order is the key for counting wrong tokens. A local socket has no
    // such address and gets 0.
    const uint32_t peer =
        from.ss_family == AF_INET ? ntohl(reinterpret_cast<const sockaddr_in*>(&from)->sin_addr.s_addr) : 0;
    // Turned away before any table knows the client, so closing the descriptor is all the clean-up
    // needed.
    if (!_token.empty() && !peerMayTry(peer)) {
        sendBytes(client, kTooManyWrongTokens, sizeof(kTooManyWrongTokens) - 1);
        ::close(client);
        return;
    }
    _peers[client] = peer;
    timeval silence = {kPeerSilenceSeconds, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &silence, sizeof(silence));
    ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &silence, sizeof(silence));
    _clients.push_back(client);
    // From here on the ClientSocket owns the descriptor and closes it when its last holder lets
    // go; nothing else may close it.
    _clientSockets[client] = std::make_shared<ClientSocket>(client);
    if (_token.empty())
        sendPrompt(client);
    else
        sendBytes(client, kTokenPrompt, sizeof(kTokenPrompt) - 1);
}

// A false result makes the loop drop the client, so each connection has a single try and another
// needs a new connection, which peerMayTry can refuse.
bool Console::checkToken(int socket) {
    // Room for the longest token a start accepts, a carriage return, the line feed and the
    // zero; a longer line is wrong.
    std::vector<char> line(network::DebugAccess::kMaxTokenLength + 3);
    int count = readline(socket, line.data(), static_cast<int>(line.size()));
    // Clients that end lines with a carriage return and a line feed leave the former behind, as
    // readline leaves only the line feed out of its count.
    if (count > 0 && line[count - 1] == '\r')
        --count;
    // A failed or timed-out read counts as a wrong try as well.
    if (count < 0 ||
        !network::DebugAccess::tokenMatches(std::string(line.data(), static_cast<size_t>(count)), _token)) {
        noteWrongToken(_peers[socket]);
        sendBytes(socket, kWrongToken, sizeof(kWrongToken) - 1);
        return false;
    }
    _wrongTokens.erase(_peers[socket]);
    _trusted.insert(socket);
    sendPrompt(socket);
    return true;
}

// A peer without an entry may try at once. The steady clock keeps waits right when the system time
// is changed.
bool Console::peerMayTry(uint32_t peer) {
    const auto now = std::chrono::steady_clock::now();
    // Peers whose wait is over are forgotten once many are kept.
    if (_wrongTokens.size() > kMaxPeersRemembered)
        for (auto entry = _wrongTokens.begin(); entry != _wrongTokens.end();)
            entry = entry->second.until <= now ? _wrongTokens.erase(entry) : std::next(entry);
    const auto found = _wrongTokens.find(peer);
    return found == _wrongTokens.end() || found->second.until <= now;
}

void Console::noteWrongToken(uint32_t peer) {
    WrongTokens& tries = _wrongTokens[peer];
    // The cap keeps the shift below at 15 or less, so the product cannot overflow.
    tries.count = std::min(tries.count + 1, 16);
    // Tries 1, 2, 3 and 6 wait 1, 2, 4 and 32 seconds; the seventh would wait 64 and is held to
    // 60.
    const auto wait = std::min(kFirstWrongTokenWait * (1 << (tries.count - 1)), kLongestWrongTokenWait);
    tries.until = std::chrono::steady_clock::now() + wait;
}

Console::ClientSocket::~ClientSocket() {
    ::close(fd);
}

// Harmless for a client already dropped. The descriptor comes by value because closeClients passes
// an element of the vector that is erased from here.
void Console::dropClient(int client) {
    auto found = std::find(_clients.begin(), _clients.end(), client);
    if (found == _clients.end())
        return;
    _clients.erase(found);
    _trusted.erase(client);
    _peers.erase(client);
    // Main-thread work may still hold the socket: its sends fail from now on, and the
    // number is not handed to a new client before that work is done.
    ::shutdown(client, SHUT_RDWR);
    // Closes the descriptor now if nobody else shares it, otherwise when the last holder is done.
    _clientSockets.erase(client);
}

void Console::closeClients() {
    // Ends because dropClient removes the client it is given from _clients.
    while (!_clients.empty())
        dropClient(_clients.back());
    _exiting.clear();
}

// Serves one line, or one token try, and returns false when the loop should drop the client. The
// first six bytes are read on their own so that an upload is recognised before the bytes after it
// are consumed as text; those are left for commandUpload.
bool Console::parseCommand(int socket) {
    if (!_token.empty() && _trusted.count(socket) == 0)
        return checkToken(socket);
    char buffer[512] = {};
    bool more = false;
    int count = readBytes(socket, buffer, 6, &more);
    if (count < 0)
        return false;

    // An interrupted read uses up one of the six attempts, so count can be below 6 while more is
    // true.
    if (more && count == 6 && std::memcmp(buffer, "upload", 6) == 0) {
        char next = 0;
        ssize_t read = readByte(socket, &next);
        if (read == 1 && next == ' ') {
            commandUpload(socket);
        } else {
            sendUploadInvalidArgs(socket);
            // If the line feed has already been read, skipLine would swallow the next command or
            // wait for one.
            if (read == 1 && next != '\n')
                skipLine(socket);
        }
        sendPrompt(socket);
        return true;
    }

    std::string text;
    if (!more) {
        text.assign(buffer, static_cast<size_t>(count));
    } else {
        // count is at most 6, so at least 506 bytes are free, and readline keeps one of them for
        // its closing zero.
        int rest = readline(socket, buffer + count, static_cast<int>(sizeof(buffer)) - 6);
        if (rest < 0) {
            sendPrompt(socket);
            sendZeroTerminated(socket, kUnknownError);
            return false;
        }
        text.assign(buffer, static_cast<size_t>(count + rest));
    }

    std::vector<std::string> words = split(text, ' ');
    Command command;
    bool found = false;
    if (!words.empty()) {
        // Trimmed so that "help" followed by a carriage return still finds "help".
        trim(words[0]);
        std::lock_guard<std::mutex> lock(_commandsMutex);
        auto entry = _commands.find(words[0]);
        if (entry != _commands.end()) {
            // Copied so that the callback runs without the lock: a command may then call
            // addCommand without deadlocking.
            command = entry->second;
            found = true;
        }
    }
    if (found && command.callback) {
        std::string args;
        // Empty words are kept, so "cmd a  b" passes "a  b" with both spaces.
        for (size_t i = 1; i < words.size(); ++i) {
            if (i > 1)
                args += ' ';
            args += trim(words[i]);
        }
        command.callback(socket, args);
    } else if (!found) {
        // Reached only for an unknown name; a command registered without a callback is answered by
        // the prompt alone.
        sendZeroTerminated(socket, kUnknownCommand);
    }
    sendPrompt(socket);
    return true;
}

// Reads up to n bytes but never past a line feed. more is true only when the line goes on; 0 can
// mean an empty line or a closed peer, and −1 a failed read.
int Console::readBytes(int socket, char* buffer, int n, bool* more) {
    int stored = 0;
    for (int attempt = 0; attempt < n; ++attempt) {
        char byte = 0;
        ssize_t read = readByte(socket, &byte);
        if (read == 0) {
            *more = false;
            return 0;
        }
        if (read < 0) {
            if (errno == EINTR)
                continue;
            *more = false;
            return -1;
        }
        buffer[stored++] = byte;
        if (byte == '\n') {
            *more = false;
            // The line feed is in the buffer but not in the count: "help" and a line feed take
            // five reads and return 4.
            return stored - 1;
        }
    }
    *more = true;
    return stored;
}

// Stores at most n − 1 bytes and a closing zero, and returns the length without the line feed. A
// peer that closes mid-line still gets its bytes returned as a line.
int Console::readline(int socket, char* buffer, int n) {
    int stored = 0;
    bool lineFeed = false;
    while (stored < n - 1) {
        char byte = 0;
        ssize_t read = readByte(socket, &byte);
        if (read == 0)
            break;
        if (read < 0) {
            if (errno == EINTR)
                continue;
            // The receive timeout set in addClient also ends here, which is what frees the thread
            // from a silent peer.
            return -1;
        }
        buffer[stored++] = byte;
        if (byte == '\n') {
            lineFeed = true;
            break;
        }
    }
    buffer[stored] = '\0';
    return lineFeed ? stored - 1 : stored;
}

void Console::skipLine(int socket) {
    for (;;) {
        char byte = 0;
        ssize_t read = readByte(socket, &byte);
        if (read < 0 && errno == EINTR)
            continue;
        // Stops on a closed peer or a timeout too, so the loop cannot run on without input.
        if (read <= 0 || byte == '\n')
            return;
    }
}

void Console::relayDebugStrings() {
    std::vector<std::string> lines;
    {
        // Never wait for a logger: a busy queue is relayed at a later pass.
        std::unique_lock<std::mutex> lock(_debugStringsMutex, std::try_to_lock);
        if (!lock.owns_lock() || _debugStrings.empty())
            return;
        // Taken out in one swap, so the slow sends below happen without the lock and do not hold
        // up loggers.
        lines.swap(_debugStrings);
    }
    for (const std::string& line : lines) {
        // Clients that have not given the token yet are passed over, as log lines are console
        // output like any other.
        for (int client : _clients)
            if (_token.empty() || _trusted.count(client) != 0)
                sendBytes(client, line.data(), line.size());
    }
}

void Console::sendFormatted(int socket, const char* format, ...) {
    char buffer[kFormatBufferSize];
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written <= 0)
        return;
    // vsnprintf returns the length the whole text needs, which may exceed the buffer; the cap
    // sends what was stored, at most 16385 bytes, without the closing zero.
    sendBytes(socket, buffer, std::min(static_cast<size_t>(written), sizeof(buffer) - 1));
}

void Console::sendPrompt(int socket) {
    sendBytes(socket, "> ", 2);
}

void Console::sendZeroTerminated(int socket, const std::string& text) {
    // The extra byte is the closing zero, which marks the end of the reply for the client.
    sendBytes(socket, text.c_str(), text.size() + 1);
}

// "a  b" gives "a", an empty word and "b", while a delimiter at the very end adds no empty word.
// Empty text gives no words, so callers check before using the first.
std::vector<std::string> Console::split(const std::string& text, char delimiter) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(delimiter, start);
        if (end == std::string::npos) {
            words.push_back(text.substr(start));
            break;
        }
        words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// Works in place and returns the same string, so it can be used inside an expression. Once the end
// is cut a non-space character is sure to remain, and the search for the first one cannot fail.
std::string& Console::trim(std::string& text) {
    const char* space = " \t\n\v\f\r";
    size_t last = text.find_last_not_of(space);
    if (last == std::string::npos) {
        text.clear();
        return text;
    }
    text.erase(last + 1);
    text.erase(0, text.find_first_not_of(space));
    return text;
}

// True only when strtof uses up the whole word: "1.5" and "1e3" pass, "1.5x" does not. Leading
// space is ruled out first because strtof would skip it.
bool Console::isFloat(const std::string& word) {
    if (word.empty() || std::strchr(" \t\n\v\f\r", word[0]) != nullptr)
        return false;
    char* end = nullptr;
    std::strtof(word.c_str(), &end);
    return end != word.c_str() && end == word.c_str() + word.size();
}

} // namespace gx
