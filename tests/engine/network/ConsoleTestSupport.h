/*
 * Gives console tests both ends of a real loopback connection plus a director to watch.
 * ConsoleFixture starts a console on a listening socket it opened itself, and tests reach it
 * through Client sockets or a Python client run by Process. Both waiting loops, Client::read and
 * Process::wait, take an idle callback. Passing pumping() there runs the scheduler on the test's
 * thread, so console work queued for that thread can go on while the test waits for its answer.
 */
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "event/EventDispatcher.h"
#include "io/FileUtils.h"
#include "event/EventListenerTouch.h"
#include "event/EventTouch.h"
#include "scheduler/Scheduler.h"
#include "event/Touch.h"
#include "engine/director/DirectorTestSupport.h"
#include "network/Console.h"
#include "support/TempFolder.h"
#include "TestPaths.h"
#include "support/LoopbackListener.h"

// Handed to posix_spawn so that the child gets the test's environment.
extern char** environ;

namespace consoletest {

using namespace std::chrono_literals;

// A listening socket on 127.0.0.1 with a port the system chose.
inline int listenOnLoopback(int* port) {
    const int fd = testsupport::listenOnLoopback(port);
    // ADD_FAILURE does not return, so the caller still gets the negative descriptor after the
    // failure is recorded.
    if (fd < 0)
        ADD_FAILURE() << "no loopback listen socket";
    return fd;
}

// A port that was free a moment ago.
inline int freePort() {
    int port = 0;
    // The listener is opened only to learn the number and is closed again, so nothing holds the
    // port once this returns.
    int fd = listenOnLoopback(&port);
    ::close(fd);
    return port;
}

// The test's side of one console connection.
class Client {
public:
    explicit Client(int port, const std::string& at = "127.0.0.1") {
        // SOCK_CLOEXEC keeps the socket out of programs that Process starts. A copy inherited
        // there would hold the connection open after this client closed its own.
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, at.c_str(), &address.sin_addr);
        if (::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            ADD_FAILURE() << "cannot connect to the console on port " << port;
    }
    ~Client() { ::close(_fd); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void send(const std::string& bytes) {
        // MSG_NOSIGNAL turns a write to a closed connection into a failed assertion instead of a
        // SIGPIPE that ends the whole test program. ASSERT_EQ leaves only this method, so the
        // calling test goes on.
        ASSERT_EQ(::send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), (ssize_t)bytes.size());
    }

    // Exactly n bytes, or fewer when the console closes or stays silent past the deadline;
    // `idle` runs between waits (the test's main thread pumps the scheduler there).
    std::string read(size_t n, const std::function<void()>& idle = {},
                     std::chrono::milliseconds timeout = 5000ms) {
        std::string got;
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (got.size() < n && std::chrono::steady_clock::now() < deadline) {
            // Idle runs before each wait because the awaited answer may itself need a scheduler
            // update. The 5 ms poll bounds the time between two runs.
            if (idle)
                idle();
            pollfd entry = {_fd, POLLIN, 0};
            // A timeout and an interrupted poll are treated alike: try again until the deadline.
            if (::poll(&entry, 1, 5) <= 0)
                continue;
            char buffer[4096];
            // Never takes more than was asked for, so later bytes stay in the socket for the next
            // read. With n = 5000 the first call takes up to 4096 bytes, and after a full one the
            // next takes up to 904.
            ssize_t count = ::recv(_fd, buffer, std::min(sizeof(buffer), n - got.size()), 0);
            if (count <= 0) {
                // Set only when a read meets the end or an error. A read that gets all its n bytes
                // stops before that, so another read is needed before closed() can tell.
                _closed = true;
                break;
            }
            got.append(buffer, static_cast<size_t>(count));
        }
        return got;
    }
    // Reads as many bytes as the expectation has.
    std::string expect(const std::string& expected, const std::function<void()>& idle = {}) {
        // Returns what came and leaves the comparison to the caller. Bytes beyond the expected
        // length go unnoticed here, and a shorter answer on an open connection costs the full
        // timeout.
        return read(expected.size(), idle);
    }
    bool closed() const { return _closed; }

private:
    int _fd = -1;
    bool _closed = false;
};

// The console's Director fixture: a GL view without a surface and a touch listener that
// records what reaches the event dispatcher.
class TouchView : public gx::GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void setIMEKeyboardState(bool) override {}
    void swapBuffers() override {}
};

// One record per touch, not per event: an event with three touches adds three records with the
// same code.
struct SeenTouch {
    gx::EventTouch::EventCode code;
    int id;
    float x;
    float y;
};

class ConsoleFixture : public DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        view = new TouchView();
        director->setOpenGLView(view);
        // Gives up the reference from new once the director has the view, so the `view` member is
        // a plain pointer that owns nothing.
        view->release();
        auto* listener = gx::EventListenerTouchAllAtOnce::create();
        // One callback serves all three phases, since the event code stored with each touch tells
        // them apart. It holds `this`, so it must not be called after the fixture has gone.
        auto record = [this](const std::vector<gx::Touch*>& touches, gx::Event* event) {
            for (gx::Touch* touch : touches)
                seen.push_back({static_cast<gx::EventTouch*>(event)->getEventCode(), touch->getID(),
                                touch->getLocationInView().x, touch->getLocationInView().y});
        };
        listener->onTouchesBegan = record;
        listener->onTouchesMoved = record;
        listener->onTouchesEnded = record;
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

        console = new gx::Console();
        // The test opens the socket and hands it over, so `port` is known before the console
        // starts to listen.
        int fd = listenOnLoopback(&port);
        ASSERT_TRUE(console->listenOnFileDescriptor(fd));
    }
    void TearDown() override {
        // Releases the reference from new before the base class tears down, while the director's
        // fixture is still in place.
        console->release();
        DirectorFixture::TearDown();
    }

    // One frame of main-thread work.
    void pump() { director->getScheduler()->update(1.0f / 60.0f); }
    // For the idle parameters of Client and Process. The function holds `this` and must not
    // outlive the fixture.
    std::function<void()> pumping() {
        return [this] { pump(); };
    }

    // The writable path the console saw when it started listening.
    std::string writablePath() const { return gx::FileUtils::getInstance()->getWritablePath(); }

    TouchView* view = nullptr;
    gx::Console* console = nullptr;
    int port = 0;
    std::vector<SeenTouch> seen;
};

// A program run with its output in a file, while the test's main thread keeps pumping.
class Process {
public:
    // The first argument must be a path to the program, because posix_spawn does not search PATH.
    explicit Process(const std::vector<std::string>& argv) : _output("vostel-console-client") {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::string out = _output / "output.txt";
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Must follow the open action: it copies whatever descriptor 1 is by then. Errors and
        // normal output so share one file and one write position.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<char*> args;
        // The pointers refer to the strings in argv, which live until posix_spawn has returned.
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        // On failure posix_spawn returns an error number and leaves the pid unspecified, hence the
        // reset to -1.
        if (posix_spawn(&_pid, args[0], &actions, nullptr, args.data(), environ) != 0)
            _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() {
        // Kills and reaps the child before the members go, so it no longer writes when the output
        // folder is destroyed.
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
    }

    // The exit status, or -1 when it ran past the deadline (it is killed then).
    int wait(const std::function<void()>& idle, std::chrono::seconds timeout = 60s) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (_pid > 0) {
            int status = 0;
            pid_t done = ::waitpid(_pid, &status, WNOHANG);
            if (done == _pid) {
                // A reaped pid may be given to another process, so it is forgotten here and
                // neither kill() nor the destructor can signal it.
                _pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            // Checked after waitpid, so a child that ended during the last sleep still yields its
            // status. On a timeout _pid stays set, and kill() or the destructor ends the child.
            if (std::chrono::steady_clock::now() > deadline)
                break;
            if (idle)
                idle();
            std::this_thread::sleep_for(2ms);
        }
        return -1;
    }
    void kill() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
            _pid = -1;
        }
    }
    // Reads the file as it is at the time of the call, so the text is complete only once the child
    // has ended.
    std::string output() const {
        std::ifstream in(_output / "output.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Turns false again once wait() or kill() has reaped the child, so ask before those.
    bool started() const { return _pid > 0; }

private:
    testsupport::TempFolder _output;
    pid_t _pid = -1;
};

// The console's Python client with one scenario.
inline std::vector<std::string> pythonClient(const std::string& scenario, int port) {
    return {"/usr/bin/python3",
            std::string(VOSTEL_SOURCE_DIR) + "/tests/engine/network/console/console_client.py", scenario,
            std::to_string(port)};
}

} // namespace consoletest
