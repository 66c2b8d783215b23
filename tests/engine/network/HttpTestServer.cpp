/*
 * Runs a Python server script as a child process joined by two pipes, learns its port from the
 * first line it prints, and builds URLs from that port. A separate part runs the openssl tool to
 * make the certificates a TLS server needs. The URLs are usable only after start has returned
 * true, since the port is 0 until then and the scheme depends on whether a certificate was given.
 * The destructor ends the child and releases the pipes, also after a start that failed halfway.
 */
#include "HttpTestServer.h"
#include "TestPaths.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

HttpTestServer::~HttpTestServer() {
    if (_in >= 0)
        ::close(_in);
    // The check matters because kill with -1 would signal every process this user may signal.
    // Waiting after the kill reaps the child, so no zombie stays behind.
    if (_pid > 0) {
        ::kill(_pid, SIGKILL);
        int status = 0;
        ::waitpid(_pid, &status, 0);
    }
    if (_out >= 0)
        ::close(_out);
}

bool HttpTestServer::start(const std::string& certFile, const std::string& keyFile) {
    int in[2];
    int out[2];
    // Close-on-exec keeps the parent's pipe ends out of the child. The copies that dup2 makes on 0
    // and 1 lack the flag, so those two stay open there.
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
    // Debian's own interpreter: the servers use its standard library and its own modules.
    std::vector<std::string> args = {"/usr/bin/python3",
                                     std::string(VOSTEL_SOURCE_DIR "/tests/engine/network/") + _script};
    if (!certFile.empty()) {
        args.insert(args.end(), {"--cert", certFile, "--key", keyFile});
        _tls = true;
    }
    // These pointers refer into the strings of args, so args must not change until the spawn is
    // done. The list has to end in a null pointer.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // Stored before the result is checked, so that the destructor closes both ends even when the
    // spawn failed.
    _in = in[1];
    _out = out[0];
    if (spawned != 0) {
        _pid = -1;
        return false;
    }
    std::string line;
    // The line may arrive in pieces. The ten seconds apply to each wait, not to the whole loop,
    // and a child that exits early ends it through a read of 0, which needs the parent's copy of
    // the write end closed.
    while (line.find('\n') == std::string::npos) {
        pollfd fd{_out, POLLIN, 0};
        if (::poll(&fd, 1, 10000) <= 0)
            return false;
        char chunk[64];
        const ssize_t n = ::read(_out, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        line.append(chunk, size_t(n));
    }
    // Parsing stops at the line break, so "8443\n" gives 8443; text that is no number gives 0 and
    // counts as failure.
    _port = std::atoi(line.c_str());
    return _port > 0;
}

std::string HttpTestServer::url(const std::string& path) const {
    return std::string(_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(_port) + path;
}

std::string HttpTestServer::wsUrl(const std::string& path) const {
    return std::string(_tls ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(_port) + path;
}

bool runCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    // The exit code has meaning only after a normal exit, so a shell killed by a signal counts as
    // failure.
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool TestCertificates::make(const std::string& folder) {
    caFile = folder + "/ca.pem";
    otherCaFile = folder + "/other-ca.pem";
    serverCert = folder + "/server.pem";
    serverKey = folder + "/server.key";
    // The keys are left unencrypted, so openssl asks for no passphrase.
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    const std::string ca =
        " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign";
    const std::string quiet = " 2>/dev/null";
    // The order is fixed: the last command signs the server's request with the first CA's key and
    // adds the address from the extension file. The first failure skips the rest.
    return runCommand("openssl req -x509 -days 2" + key + ca + " -subj /CN=VostelTestCA -keyout " + folder +
                      "/ca.key -out " + caFile + quiet) &&
           runCommand("openssl req -x509 -days 2" + key + ca + " -subj /CN=VostelOtherCA -keyout " + folder +
                      "/other-ca.key -out " + otherCaFile + quiet) &&
           runCommand("openssl req" + key + " -subj /CN=127.0.0.1 -keyout " + serverKey + " -out " + folder +
                      "/server.csr" + quiet) &&
           runCommand("printf 'subjectAltName=IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\n' > " + folder +
                      "/server.ext") &&
           runCommand("openssl x509 -req -days 2 -in " + folder + "/server.csr -CA " + caFile + " -CAkey " +
                      folder + "/ca.key -CAcreateserial -extfile " + folder + "/server.ext -out " +
                      serverCert + quiet);
}
