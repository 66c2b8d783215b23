#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdk/kits/JsonValue.h"

namespace host {
class View;
}

namespace sdktest {

// The key table the tests and their fake server share (not the SDK's built-in one).
extern const char kTestTable[];
// The web-tab app key the tests and their fake server share.
extern const char kTestTabKey[];

// The process's data root and main bundle, in a temporary folder of the test program:
// the standard settings and ShareVale live there. The bundle has a "Pyx.plist".
const std::string& sandbox();

// Draws the SDK bundle's artwork with sdkassets into `folder` (made when missing).
bool drawSdkArtwork(const std::string& folder);
// The artwork in the sandbox's main bundle as "PyxSDK.bundle" (drawn when missing).
bool installSdkArtwork();

// How long one wait of an SDK test may take: the test's own time-out. A wait ends as soon as
// what it waits for has happened, however slow the machine; only a test that has already
// failed reaches this bound.
constexpr double kPatience = 120.0;

// Drains the main queue until `done` answers true, waiting for transfers in flight;
// false after `seconds`.
bool runUntil(const std::function<bool()>& done, double seconds = kPatience);

// Waits until the SDK's session has no transfer left and the main queue has handed on their
// answers; false after `seconds`.
bool settleTransfers(double seconds = kPatience);

// Runs tools/accountserver/codec.py with the arguments and input; its output.
bool runCodecTool(const std::string& arguments, const std::string& input, std::string& output);

// While it lives, the nib `name` gives a plain view, of none of the SDK's classes, as a nib
// that cannot be loaded as its class would; the registered layout comes back after.
class BrokenNib {
public:
    explicit BrokenNib(const std::string& name);
    ~BrokenNib();
    BrokenNib(const BrokenNib&) = delete;
    BrokenNib& operator=(const BrokenNib&) = delete;

private:
    std::string _name;
    std::function<std::vector<std::shared_ptr<host::View>>()> _saved;
};

// A CA and a certificate for 127.0.0.1 made with openssl, plus an unrelated CA; once per
// program.
struct Certificates {
    std::string caFile;
    std::string otherCaFile;
    std::string serverCert;
    std::string serverKey;
};
const Certificates& certificates();

struct FakeServerOptions {
    // The tests' log keeps secret values, so they can check what the client sent.
    bool logSecrets = true;
    // Where the server's error stream goes; empty: the test program's.
    std::string errorFile;
};

// The fake account server as a child process over TLS, with its request log.
class FakeAccountServer {
public:
    FakeAccountServer() = default;
    ~FakeAccountServer();
    FakeAccountServer(const FakeAccountServer&) = delete;
    FakeAccountServer& operator=(const FakeAccountServer&) = delete;

    bool start() { return start(FakeServerOptions()); }
    bool start(const FakeServerOptions& options);
    const std::string& logFile() const { return _logFile; }
    int port() const { return _port; }
    // "https://127.0.0.1:<port>/sdkapicoupon2/".
    std::string baseURL() const;
    // Points the SDK's settings at this server and trusts `caFile`.
    void useFromSdk(const std::string& caFile) const;
    // Posts a control order ("next", "sms", "account").
    bool control(const std::string& name, const sdk::JsonValue& order) const;
    // The decoded requests so far, oldest first:
    // {"path": ..., "method": ..., "contentType": ..., "request": ...}.
    std::vector<sdk::JsonValue> log() const;

private:
    pid_t _pid = -1;
    int _in = -1;
    int _out = -1;
    int _port = 0;
    std::string _logFile;
};

} // namespace sdktest
