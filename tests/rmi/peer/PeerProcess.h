#pragma once

#include <string>
#include <sys/types.h>

// Runs the scripted game-server peer (rmi_peer.py) as a child process: the JSON script
// goes to its stdin, its first output line is the port it listens on.
class PeerProcess {
public:
    PeerProcess() = default;
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    // Kills the peer if it still runs.
    ~PeerProcess();

    // False when the peer could not start or named no port within the time-out.
    bool start(const std::string& scriptJson, int timeoutMsec = 10000);
    int port() const { return _port; }
    // True once the peer has ended (or never started); does not wait.
    bool exited();
    // Waits for the peer to end, killing it after the time-out; true when it passed
    // every step ("PEER OK", exit 0).
    bool finish(int timeoutMsec = 10000);
    // Everything the peer printed after its port line.
    const std::string& output() const { return _output; }

private:
    bool readLine(std::string& line, int timeoutMsec);
    void drain(int timeoutMsec);

    pid_t _pid = -1;
    bool _exited = false;
    int _status = 0;
    int _out = -1;
    int _port = 0;
    std::string _buffer;
    std::string _output;
};
