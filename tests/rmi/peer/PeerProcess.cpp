/*
 * Starts a Python child with posix_spawn, hands it a script through a pipe and collects what it
 * prints until it ends. start() reads the port from the first line; readLine() and drain() both
 * append to _buffer, so bytes that arrive with the port line stay there until finish() copies them
 * to _output. exited() reaps the child and keeps its status, which tells finish() and the
 * destructor whether the pid is still theirs to kill and wait for.
 */
#include "PeerProcess.h"
#include "TestPaths.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

int msecLeft(Clock::time_point end) {
    // Past the end this gives 0, since poll() would take a negative time-out as "wait for ever".
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

} // namespace

PeerProcess::~PeerProcess() {
    if (_pid > 0 && !_exited) {
        ::kill(_pid, SIGKILL);
        int status = 0;
        ::waitpid(_pid, &status, 0);
    }
    if (_out >= 0)
        ::close(_out);
}

bool PeerProcess::start(const std::string& scriptJson, int timeoutMsec) {
    int in[2];
    int out[2];
    // Close-on-exec keeps the child from inheriting the write end of its own stdin, which would
    // hide the end of the script from it; the dup2 copies below survive the exec.
    if (::pipe2(in, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    std::string python = VOSTEL_PYTHON3;
    std::string script = VOSTEL_SOURCE_DIR "/tests/rmi/peer/rmi_peer.py";
    char* argv[] = {python.data(), script.data(), nullptr};
    const int spawned = ::posix_spawn(&_pid, python.c_str(), &actions, nullptr, argv, environ);
    // The child's ends are closed here as well: with out[1] open in this process, reading would
    // never report end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    _out = out[0];
    if (spawned != 0) {
        _pid = -1;
        ::close(in[1]);
        return false;
    }
    // The peer reads the whole script before it listens. A peer that died early must not
    // take the test down with SIGPIPE: it then shows as a missing port.
    ::signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    while (written < scriptJson.size()) {
        const ssize_t n = ::write(in[1], scriptJson.data() + written, scriptJson.size() - written);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        written += size_t(n);
    }
    ::close(in[1]);
    std::string line;
    if (!readLine(line, timeoutMsec))
        return false;
    _port = std::atoi(line.c_str());
    return _port > 0;
}

bool PeerProcess::readLine(std::string& line, int timeoutMsec) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMsec);
    for (;;) {
        // The buffer is searched before polling, so a line already received costs no wait. A chunk
        // "5000\nready\n" gives "5000" and leaves "ready\n".
        const size_t newline = _buffer.find('\n');
        if (newline != std::string::npos) {
            line = _buffer.substr(0, newline);
            _buffer.erase(0, newline + 1);
            return true;
        }
        pollfd fd{_out, POLLIN, 0};
        const int ready = ::poll(&fd, 1, msecLeft(end));
        if (ready <= 0)
            return false;
        char chunk[4096];
        const ssize_t n = ::read(_out, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        _buffer.append(chunk, size_t(n));
    }
}

void PeerProcess::drain(int timeoutMsec) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMsec);
    for (;;) {
        pollfd fd{_out, POLLIN, 0};
        if (::poll(&fd, 1, msecLeft(end)) <= 0)
            return;
        char chunk[4096];
        const ssize_t n = ::read(_out, chunk, sizeof chunk);
        if (n <= 0)
            return;
        _buffer.append(chunk, size_t(n));
    }
}

bool PeerProcess::exited() {
    if (_pid <= 0 || _exited)
        return true;
    int status = 0;
    // A child can be reaped just once, so its status is stored for finish().
    if (::waitpid(_pid, &status, WNOHANG) == _pid) {
        _exited = true;
        _status = status;
    }
    return _exited;
}

bool PeerProcess::finish(int timeoutMsec) {
    if (_pid <= 0)
        return false;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMsec);
    // Reading while waiting keeps the pipe from filling up, which would block the peer in its
    // write.
    while (!exited() && Clock::now() < end)
        drain(5);
    const bool ended = exited();
    if (!ended) {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, &_status, 0);
        _buffer += "\n(peer killed after the time-out)";
    }
    _pid = -1;
    // Picks up what was written before the end; it stops early at end of file.
    drain(200);
    _output = _buffer;
    return ended && WIFEXITED(_status) && WEXITSTATUS(_status) == 0 &&
           _output.find("PEER OK") != std::string::npos;
}
