/*
 * Runs its accept loop on a thread of its own, from the constructor to the destructor, and takes
 * one connection at a time. A request is read, stored under the mutex, then answered, so a test
 * that has its reply will find that request in requests(). The page is fixed before the thread
 * starts and needs no lock.
 */
#pragma once
// A small HTTP server on 127.0.0.1 for tests: answers every request with one fixed HTML
// page (status 200) and records what came, head and body, in arrival order.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "support/LoopbackListener.h"

namespace testsupport {

class RecordingHttpServer {
public:
    struct Request {
        std::string requestLine;
        std::vector<std::string> headers;
        std::string body;

        // The value of the first header of that name (case as sent), or empty.
        std::string header(const std::string& name) const {
            // The colon is part of the comparison, so "Content" does not match "Content-Type:
            // text/html".
            for (const std::string& line : headers)
                if (line.compare(0, name.size() + 1, name + ":") == 0)
                    return line.substr(line.find_first_not_of(' ', name.size() + 1));
            return {};
        }
    };

    explicit RecordingHttpServer(std::string page) : _page(std::move(page)) {
        // Listening starts before the thread does, so a client can connect as soon as the
        // constructor returns.
        _listener = testsupport::listenOnLoopback(&_port);
        _thread = std::thread([this] { serve(); });
    }
    ~RecordingHttpServer() {
        // Set before the shutdown, which on Linux wakes a blocked accept, so the loop ends and
        // join returns.
        _stopping = true;
        ::shutdown(_listener, SHUT_RDWR);
        ::close(_listener);
        _thread.join();
    }
    RecordingHttpServer(const RecordingHttpServer&) = delete;
    RecordingHttpServer& operator=(const RecordingHttpServer&) = delete;

    int port() const { return _port; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }
    std::vector<Request> requests() const {
        // Hands out a copy, which the caller can go through while the server thread adds more.
        std::lock_guard<std::mutex> lock(_mutex);
        return _requests;
    }

private:
    void serve() {
        while (!_stopping) {
            const int connection = ::accept(_listener, nullptr, nullptr);
            if (connection < 0)
                return;
            Request request;
            if (read(connection, request)) {
                {
                    std::lock_guard<std::mutex> lock(_mutex);
                    _requests.push_back(request);
                }
                const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                                          "Content-Length: " +
                                          std::to_string(_page.size()) + "\r\nConnection: close\r\n\r\n" +
                                          _page;
                ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
            ::close(connection);
        }
    }

    // False means the client hung up or failed before the blank line; such a request is neither
    // recorded nor answered.
    static bool read(int connection, Request& request) {
        std::string data;
        char buffer[4096];
        std::size_t headEnd = std::string::npos;
        while (headEnd == std::string::npos) {
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0)
                return false;
            data.append(buffer, static_cast<std::size_t>(got));
            // Searches everything so far, because the blank line may be split between two reads.
            headEnd = data.find("\r\n\r\n");
        }
        std::size_t start = 0;
        // For "GET / HTTP/1.1", "Host: a" and the blank line, headEnd is 23: start goes 0, 16, 25
        // and the loop ends after two lines.
        while (start < headEnd) {
            const std::size_t end = data.find("\r\n", start);
            const std::string line = data.substr(start, end - start);
            if (request.requestLine.empty())
                request.requestLine = line;
            else
                request.headers.push_back(line);
            start = end + 2;
        }
        std::size_t length = 0;
        // Only this spelling is matched; without the header, length stays 0 and the body is
        // whatever came along with the head.
        for (const std::string& header : request.headers)
            if (header.compare(0, 15, "Content-Length:") == 0)
                length = std::strtoul(header.c_str() + 15, nullptr, 10);
        request.body = data.substr(headEnd + 4);
        while (request.body.size() < length) {
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request.body.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }

    std::string _page;
    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    mutable std::mutex _mutex;
    std::vector<Request> _requests;
    std::thread _thread;
};

} // namespace testsupport
