#pragma once
// A listening TCP socket on 127.0.0.1 at a port the system picks, for tests that play a peer.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace testsupport {

// The socket, or -1 (nothing left open); *port gets the port it listens on.
inline int listenOnLoopback(int* port, int backlog = 8) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// What a client sent up to the end of its request head (less when it hung up first).
inline std::string readRequestHead(int connection) {
    std::string head;
    char chunk[1024];
    while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::read(connection, chunk, sizeof chunk);
        if (n <= 0)
            break;
        head.append(chunk, size_t(n));
    }
    return head;
}

} // namespace testsupport
