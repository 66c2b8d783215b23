#pragma once

#include <sys/types.h>

#include <string>

// A test server script of this folder (http_test_server.py unless named) as a child
// process on 127.0.0.1; it ends when this object goes.
class HttpTestServer {
public:
    explicit HttpTestServer(const char* script = "http_test_server.py") : _script(script) {}
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;
    ~HttpTestServer();

    // With a certificate and key the server speaks TLS. False when it named no port.
    bool start(const std::string& certFile = "", const std::string& keyFile = "");
    int port() const { return _port; }
    // "http://127.0.0.1:<port>" + path, or https when it speaks TLS.
    std::string url(const std::string& path) const;
    // The same with "ws" or "wss".
    std::string wsUrl(const std::string& path) const;

private:
    const char* _script;
    pid_t _pid = -1;
    int _in = -1;
    int _out = -1;
    int _port = 0;
    bool _tls = false;
};

// Runs a shell command line made by the test; true when it exits with 0.
bool runCommand(const std::string& command);

// A CA and a server certificate for 127.0.0.1 signed by it, made with the openssl tool
// in a folder of the test's own.
struct TestCertificates {
    std::string caFile;
    std::string serverCert;
    std::string serverKey;
    // An unrelated CA that signed nothing the server shows.
    std::string otherCaFile;

    bool make(const std::string& folder);
};
