#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/BindingAnnotations.h"
#include "base/Ref.h"

struct mg_context;

// A debug web server in the running game, on 127.0.0.1 unless the setting
// "DebugWebServerBindAddress" names another loopback address or the program was started
// with an address for it (gx::network::DebugAccess); it logs the addresses it listens on. Without a script
// handler it serves files of the writable folder; with one, each request is handed to the handler on the main
// thread while the server thread waits, and the handler writes the whole answer with setReply. One request is
// handled at a time; another meanwhile gets the busy answer.
class TamHttpServer : public gx::Ref {
public:
    static constexpr const char* kBindAddressSetting = "DebugWebServerBindAddress";
    static constexpr const char* kBusyReply = "HTTP/1.0 200 OK\r\n\r\n it's busy now ...";
    // How long a request waits for the main thread before it gets no answer.
    static constexpr int kRequestWaitSeconds = 10;

    // Created on first use and initialised.
    static TamHttpServer* getInstance();
    // Stops the server and forgets it; the soft restart calls this too.
    static void destroyInstance();

    TamHttpServer();
    ~TamHttpServer() override;

    GX_SCRIPT_SAFE("takes the default ports, folder and address again; a running server keeps its own")
    void init();
    // Nothing when the root or the ports are empty, or when the server runs.
    void start();
    // Wakes a waiting request and joins the server's threads.
    void stop();
    bool isRunning() const { return _context != nullptr; }
    // The port numbers the running server listens on.
    std::vector<int> getListeningPorts() const;

    const std::string& getPort() const { return _ports; }
    const std::string& getHost() const { return _host; }
    const std::string& getRoot() const { return _root; }
    std::string getWritablePath() const;

    static std::string getHostIPAddress();
    static std::string getIpByDomainName(const std::string& name);

    void registerRequestScript(int handler);
    void unregisterRequestScript();
    // Only while a request is handled on the main thread.
    void setReply(const std::string& reply);

    struct State;

private:
    std::string _ports;
    std::string _host;
    std::string _root;
    mg_context* _context = nullptr;
    std::shared_ptr<State> _state;
};
