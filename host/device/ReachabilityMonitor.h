#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace host {

// Network reachability: whether the device reaches the network, and over WiFi or a
// cellular (wireless-WAN) link. On Linux the interfaces that carry a default route count:
// the routing table is read from the kernel over netlink, the interfaces' flags through
// getifaddrs; a wireless-WAN interface is cellular, any other WiFi. While started, a
// watcher thread listens for route, address and link changes and calls the status-change
// callback, on that thread, once per change of status. Tests and runs inject states with
// simulate(), which replaces what the system says for the rest of the process and calls
// the callback on the injecting thread.
class ReachabilityMonitor {
public:
    enum Status { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };
    using Callback = std::function<void(Status)>;

    static ReachabilityMonitor& shared();
    ~ReachabilityMonitor();

    void setCallback(Callback callback);
    // False with the reason when the kernel cannot be watched (the status still answers).
    bool start(std::string* reason = nullptr);
    void stop();
    bool isStarted() const { return _started; }

    Status status() const;
    // Injects a state; the callback hears it when it differs from the last one reported.
    void simulate(Status status);
    // Back to the system's answer (tests).
    void resetSimulation();

    struct Interface {
        std::string name;
        bool up = false;       // up and running
        bool wireless = false; // a wireless-WAN device
    };
    // The status of a set of default-route interfaces.
    static Status statusOf(const std::vector<Interface>& defaultRouteInterfaces);
    // What the system says now: the interfaces of the default routes.
    static std::vector<Interface> defaultRouteInterfaces();

private:
    ReachabilityMonitor() = default;
    void watch(int socket, int wake);
    void report(Status status);

    mutable std::mutex _mutex;
    Callback _callback;
    std::optional<Status> _simulated;
    std::optional<Status> _reported;
    std::atomic<bool> _started{false};
    std::thread _thread;
    int _wake[2] = {-1, -1};
};

} // namespace host
