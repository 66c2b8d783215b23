/*
 * Runs small loopback servers inside the process, so that client code can talk to live HTTP,
 * WebSocket and RMI endpoints with no outside network. startPeers opens two listening sockets and
 * hands them to one detached thread, where serve polls them together with the accepted connections
 * and passes received bytes to the answer function for the connection's kind. The serving thread
 * and the callers share only three atomics: the two ports and the time of the last activity. Call
 * startPeers before loopbackText, which writes the ports into addresses; peersQuiet then tells
 * when traffic has paused.
 */
#include "BoundCallsPeers.h"

#include "network/WebSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <strings.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace boundcalls {

namespace {

// Both ports stay 0 until startPeers has both listeners. A nonzero web port also serves as the
// mark that the peers are already running.
std::atomic<int> s_webPort{0};
std::atomic<int> s_rmiPort{0};
// When the peers last read, wrote or took a connection, in milliseconds of the steady clock.
std::atomic<long long> s_lastActivity{0};

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Returns the listening descriptor, or -1 with nothing left open. The port in the address stays 0,
// so the system picks a free one, and getsockname reads it back after the bind.
int listenOnLoopback(int* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// The handshake's answer to the client's key: base64 of SHA-1 of the key and the protocol's GUID.
std::string acceptKey(const std::string& key) {
    const std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha1(), nullptr);
    // Base64 turns each 3 bytes into 4 characters and EVP_EncodeBlock adds a terminating zero, so
    // this is ample: a 20-byte SHA-1 digest gives 28 characters. The returned length leaves the
    // zero out.
    unsigned char encoded[4 * EVP_MAX_MD_SIZE];
    const int length = EVP_EncodeBlock(encoded, digest, static_cast<int>(size));
    return std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length));
}

// The value of a request header, by its name in any case.
std::string header(const std::string& head, const std::string& name) {
    std::size_t at = 0;
    // Each candidate name starts just after a line break, so the request line is never matched. An
    // absent header gives an empty string, which answerWeb reads as length 0 or as no key.
    while ((at = head.find("\r\n", at)) != std::string::npos) {
        at += 2;
        // The size test comes first so that the index of the colon stays inside the string. The
        // colon itself keeps a longer header name from matching on its beginning.
        if (head.size() - at > name.size() &&
            strncasecmp(head.c_str() + at, name.c_str(), name.size()) == 0 && head[at + name.size()] == ':') {
            std::size_t start = at + name.size() + 1;
            while (start < head.size() && head[start] == ' ')
                ++start;
            return head.substr(start, head.find("\r\n", start) - start);
        }
    }
    return "";
}

// State of one accepted socket, kept between rounds of serve. An answer function never closes the
// descriptor itself: it sets closing, and serve does the close and the erase.
struct Connection {
    enum class Kind { Web, WebSocket, Rmi };
    Kind kind;
    // Bytes received but not yet consumed; an incomplete request or frame waits here for the next
    // read.
    std::string input;
    bool closing = false;
};

// Loops because send may take only part of the bytes. MSG_NOSIGNAL makes a vanished client an
// error return instead of a SIGPIPE that would end the process; the rest of the reply is then
// dropped.
void sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

// An HTTP request: the page, or the WebSocket handshake.
void answerWeb(int fd, Connection& c) {
    const std::size_t end = c.input.find("\r\n\r\n");
    if (end == std::string::npos)
        return;
    // Keeps the line break of the last header, which header() needs to find where that value ends.
    const std::string head = c.input.substr(0, end + 2);
    const std::size_t body = static_cast<std::size_t>(std::atol(header(head, "Content-Length").c_str()));
    // Nothing is erased until the whole body is in, so the next call parses the same request again
    // from its start.
    if (c.input.size() < end + 4 + body)
        return;
    c.input.erase(0, end + 4 + body);
    const std::string key = header(head, "Sec-WebSocket-Key");
    if (!key.empty()) {
        std::string reply =
            "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Accept: " +
            acceptKey(key) + "\r\n";
        const std::string protocols = header(head, "Sec-WebSocket-Protocol");
        // Only the first protocol offered is accepted: "a, b" is answered with "a".
        if (!protocols.empty())
            reply += "Sec-WebSocket-Protocol: " + protocols.substr(0, protocols.find(',')) + "\r\n";
        sendAll(fd, reply + "\r\n");
        // From here on the input is read as frames. Bytes that arrived behind the handshake stay
        // in the input for answerWebSocket.
        c.kind = Connection::Kind::WebSocket;
        return;
    }
    const std::string page = "<html><body>peer</body></html>";
    sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                    std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
    c.closing = true;
}

// WebSocket frames from the client, masked: each echoed unmasked; a close answered and ended.
void answerWebSocket(int fd, Connection& c) {
    for (;;) {
        const std::string& in = c.input;
        if (in.size() < 2)
            return;
        const auto byte = [&in](std::size_t i) { return static_cast<unsigned char>(in[i]); };
        const unsigned opcode = byte(0) & 0x0F;
        const bool masked = (byte(1) & 0x80) != 0;
        std::uint64_t length = byte(1) & 0x7F;
        std::size_t at = 2;
        // Lengths up to 125 sit in the second byte; 126 means that two big-endian bytes follow,
        // 127 that eight do. For 300 the bytes are 126, 1, 44, and 1 * 256 + 44 gives 300 back.
        if (length == 126) {
            if (in.size() < 4)
                return;
            length = (std::uint64_t(byte(2)) << 8) | byte(3);
            at = 4;
        } else if (length == 127) {
            if (in.size() < 10)
                return;
            length = 0;
            for (int i = 0; i < 8; ++i)
                length = (length << 8) | byte(2 + i);
            at = 10;
        }
        // Checked before waiting for the payload, so an oversized frame ends the connection
        // instead of filling the input.
        if (length > (1u << 20)) {
            c.closing = true;
            return;
        }
        const std::size_t maskAt = at;
        if (masked)
            at += 4;
        if (in.size() < at + length)
            return;
        std::string payload = in.substr(at, length);
        // The mask is read from the input, so this must run before the erase below.
        if (masked)
            for (std::size_t i = 0; i < payload.size(); ++i)
                payload[i] = static_cast<char>(payload[i] ^ in[maskAt + i % 4]);
        c.input.erase(0, at + length);
        std::string frame;
        // The top bit marks a final frame. A ping (9) goes back as a pong (10); other opcodes
        // return unchanged.
        frame += static_cast<char>(0x80 | (opcode == 9 ? 10 : opcode));
        if (payload.size() < 126) {
            frame += static_cast<char>(payload.size());
        } else {
            frame += static_cast<char>(126);
            frame += static_cast<char>((payload.size() >> 8) & 0xFF);
            frame += static_cast<char>(payload.size() & 0xFF);
        }
        // The reply is written with at most a two-byte length, so a payload of 65536 bytes or more
        // ends the connection unanswered.
        if (payload.size() >= 65536) {
            c.closing = true;
            return;
        }
        sendAll(fd, frame + payload);
        if (opcode == 8) {
            c.closing = true;
            return;
        }
    }
}

// RMI frames (a flag byte, a 4-byte little-endian length, the payload), each echoed with the
// server's flag; the gateway header some clients send first is read past.
void answerRmi(int fd, Connection& c) {
    const std::string gateway = "tgw_l7_forward";
    if (c.input.compare(0, gateway.size(), gateway) == 0) {
        const std::size_t end = c.input.find("\r\n\r\n");
        if (end == std::string::npos)
            return;
        c.input.erase(0, end + 4);
    }
    while (c.input.size() >= 5) {
        std::uint32_t length = 0;
        // The lowest byte comes first: 0x10, 0x01, 0, 0 gives 0x110, or 272, and the whole frame
        // is then 277 bytes.
        for (int i = 0; i < 4; ++i)
            length |= std::uint32_t(static_cast<unsigned char>(c.input[1 + i])) << (8 * i);
        if (length > (1u << 20)) {
            c.closing = true;
            return;
        }
        if (c.input.size() < 5 + length)
            return;
        std::string frame = c.input.substr(0, 5 + length);
        frame[0] = 0x10;
        c.input.erase(0, 5 + length);
        sendAll(fd, frame);
    }
}

// A delegate that ignores its events; startPeers needs one only to start its own socket.
struct KeepAlive : gx::network::WebSocket::Delegate {
    void onSocketOpen(gx::network::WebSocket*) override {}
    void onSocketMessage(gx::network::WebSocket*, const gx::network::WebSocketData&) override {}
    void onSocketClose(gx::network::WebSocket*) override {}
    void onSocketError(gx::network::WebSocket*, const gx::network::WebSocket::ErrorCode&) override {}
};

// Runs forever on the detached thread and is the sole user of the connections map, which therefore
// needs no lock.
void serve(int web, int rmi) {
    std::map<int, Connection> connections;
    for (;;) {
        // Rebuilt each round, with the listeners fixed at indexes 0 and 1. Connections accepted in
        // this round are first polled in the next.
        std::vector<pollfd> fds{{web, POLLIN, 0}, {rmi, POLLIN, 0}};
        for (const auto& entry : connections)
            fds.push_back({entry.first, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) <= 0)
            continue;
        // Stamped before the work and again after it, so that the quiet time counts from the end
        // of a round.
        s_lastActivity = nowMs();
        for (int i = 0; i < 2; ++i) {
            if ((fds[i].revents & POLLIN) == 0)
                continue;
            const int fd = ::accept(fds[i].fd, nullptr, nullptr);
            if (fd >= 0)
                connections[fd].kind = i == 0 ? Connection::Kind::Web : Connection::Kind::Rmi;
        }
        // Runs after the accepts: a descriptor closed here could otherwise be reused by a new
        // connection in the same round and be mistaken for the old one.
        for (std::size_t i = 2; i < fds.size(); ++i) {
            // Hang-ups and errors are let through as well as input; recv then returns 0 or less
            // and the connection is dropped.
            if (fds[i].revents == 0)
                continue;
            const int fd = fds[i].fd;
            Connection& c = connections[fd];
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                c.closing = true;
            } else {
                c.input.append(buffer, static_cast<std::size_t>(n));
                if (c.kind == Connection::Kind::Web)
                    answerWeb(fd, c);
                // Tested separately from the Web case, because answerWeb may just have changed the
                // kind and frames may already be waiting.
                if (c.kind == Connection::Kind::WebSocket)
                    answerWebSocket(fd, c);
                else if (c.kind == Connection::Kind::Rmi)
                    answerRmi(fd, c);
                // An unfinished frame stays near 1 MiB at most, so this 2 MiB cap catches what has
                // no limit of its own, such as a request whose headers never end.
                if (c.input.size() > (1u << 21))
                    c.closing = true;
            }
            if (c.closing) {
                ::close(fd);
                connections.erase(fd);
            }
        }
        s_lastActivity = nowMs();
    }
}

} // namespace

void startPeers() {
    if (s_webPort != 0)
        return;
    int webPort = 0, rmiPort = 0;
    const int web = listenOnLoopback(&webPort);
    const int rmi = listenOnLoopback(&rmiPort);
    if (web < 0 || rmi < 0) {
        std::fprintf(stderr, "bound_calls: the loopback peers cannot listen\n");
        return;
    }
    // Stored only once both listeners exist, so after a failure the ports remain 0.
    s_webPort = webPort;
    s_rmiPort = rmiPort;
    // Serves for the life of the process.
    std::thread(serve, web, rmi).detach();
    // The engine's WebSocket service (its thread and its library context, whose start reads
    // the system's certificates for half a second) lives while a socket does: one of the
    // harness's own keeps it, so that a script's socket connects at once.
    static KeepAlive keepAlive;
    static gx::network::WebSocket socket;
    socket.start(keepAlive, "ws://127.0.0.1:" + std::to_string(webPort) + "/keep");
}

std::string loopbackText(const std::string& text) {
    static const std::pair<const char*, const char*> kNames[] = {{"http://peer", "http://127.0.0.1:"},
                                                                 {"ws://peer", "ws://127.0.0.1:"},
                                                                 {"127.0.0.1:rmi", "127.0.0.1:"}};
    std::string prefix, rest = text;
    for (const auto& name : kNames) {
        const std::size_t size = std::strlen(name.first);
        if (text.compare(0, size, name.first) == 0) {
            // Only the RMI name begins with the digit 1, so that character chooses the port.
            prefix = name.second + std::to_string(name.first[0] == '1' ? s_rmiPort.load() : s_webPort.load());
            rest = text.substr(size);
            break;
        }
    }
    // Without a known prefix both kinds of slash become underscores, so "a/b" gives "a_b". After a
    // prefix, forward slashes stay as the path and only backslashes are replaced.
    for (char& c : rest)
        if (c == '/' || c == '\\')
            c = prefix.empty() ? '_' : c == '\\' ? '_' : c;
    return prefix + rest;
}

// True once 5 ms have passed since the last stamp from serve, and also before the first one.
bool peersQuiet() {
    return nowMs() - s_lastActivity.load() >= 5;
}

} // namespace boundcalls
