// The debug console's command lines: the input is what one client sends (commands,
// arguments and uploads, line after line) before it closes its side. The console serves
// it on its own thread, as in the game; the input ends when the console has dropped the
// client, which must happen soon after the client's last byte.

#include "FuzzScratch.h"
#include "network/Console.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string s_socketPath;

int connectToConsole() {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, s_socketPath.c_str(), sizeof(address.sun_path) - 1);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        std::fprintf(stderr, "fuzz: cannot reach the console: %s\n", std::strerror(errno));
        std::abort();
    }
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    s_socketPath = fuzzscratch::folder() + "console.sock";
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, s_socketPath.c_str(), sizeof(address.sun_path) - 1);
    if (listening < 0 || ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listening, 4) != 0)
        std::abort();
    // Kept for the process: its serving thread answers every input.
    auto* console = new gx::Console();
    console->setUploadLimit(4096);
    if (!console->listenOnFileDescriptor(listening))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = connectToConsole();
    size_t sent = 0;
    bool closedSending = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    for (;;) {
        if (sent == size && !closedSending) {
            ::shutdown(fd, SHUT_WR);
            closedSending = true;
        }
        pollfd watched = {fd, static_cast<short>(POLLIN | (closedSending ? 0 : POLLOUT)), 0};
        ::poll(&watched, 1, 50);
        if (watched.revents & POLLOUT) {
            const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
            if (n > 0)
                sent += size_t(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                break; // the console dropped the client ("exit")
        }
        if (watched.revents & (POLLIN | POLLHUP | POLLERR)) {
            char reply[4096];
            const ssize_t n = ::recv(fd, reply, sizeof(reply), 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "fuzz: the console still holds the client 8 s after its input\n");
            std::abort();
        }
    }
    ::close(fd);
    return 0;
}
