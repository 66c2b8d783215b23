#pragma once
// A peer on 127.0.0.1 for tests of requests that no silence limit ends: a path that starts
// with "/slow" gets the head of a long answer and then one byte every `interval` for as long
// as the client stays; any other path gets a short answer ("ok").

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackListener.h"

namespace testsupport {

class TricklingPeer {
public:
    explicit TricklingPeer(std::chrono::milliseconds interval = std::chrono::milliseconds(2000))
        : _interval(interval) {
        _listener = listenOnLoopback(&_port);
        _accepting = std::thread([this] {
            for (;;) {
                const int connection = ::accept(_listener, nullptr, nullptr);
                if (connection < 0)
                    return;
                std::lock_guard<std::mutex> lock(_mutex);
                _connections.emplace_back([this, connection] { serve(connection); });
            }
        });
    }
    ~TricklingPeer() {
        _stopping = true;
        ::shutdown(_listener, SHUT_RDWR);
        _accepting.join();
        for (std::thread& connection : _connections)
            connection.join();
        ::close(_listener);
    }
    TricklingPeer(const TricklingPeer&) = delete;
    TricklingPeer& operator=(const TricklingPeer&) = delete;

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }
    // Requests for a "/slow" path that reached the peer.
    int slowRequests() const { return _slow; }
    // Connections to a "/slow" path that the client has not closed yet.
    int slowOpen() const { return _open; }

private:
    void serve(int connection) {
        const std::string head = readRequestHead(connection);
        if (head.find(" /slow") == std::string::npos) {
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
            (void)::write(connection, reply.data(), reply.size());
        } else {
            const std::string start =
                "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n";
            (void)::write(connection, start.data(), start.size());
            ++_open;
            ++_slow;
            // A byte now and then until the client hangs up (or the peer stops); the wait
            // looks at both every 100 ms.
            auto next = std::chrono::steady_clock::now() + _interval;
            pollfd hangUp{connection, POLLIN, 0};
            while (!_stopping && ::poll(&hangUp, 1, 100) == 0) {
                if (std::chrono::steady_clock::now() < next)
                    continue;
                (void)::send(connection, "x", 1, MSG_NOSIGNAL);
                next += _interval;
            }
            --_open;
        }
        ::close(connection);
    }

    const std::chrono::milliseconds _interval;
    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::atomic<int> _slow{0};
    std::atomic<int> _open{0};
    std::mutex _mutex;
    std::thread _accepting;
    std::vector<std::thread> _connections;
};

} // namespace testsupport
