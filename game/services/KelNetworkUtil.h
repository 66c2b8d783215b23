#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "scheduler/ScheduledWork.h"

// The network reachability status for the scripts: 0 not reachable (or unknown), 1 WiFi,
// 2 cellular, and one listener told of each change on the main thread. One object for the
// whole process, outside reference counting.
class KelNetworkUtil {
public:
    using Listener = std::function<void(int status)>;

    // Creating it installs the status-change callback on the reachability monitor.
    static KelNetworkUtil* getInstance();

    // Main thread: changes reach the listener through the running scheduler's queue.
    void startMonitoring();
    void stopMonitoring();
    int getNetworkStatus();

    // Replaces the listener.
    void addNetworkStatusEventListener(const Listener& listener);
    void removeNetworkStatusEventListener();

private:
    KelNetworkUtil();
    KelNetworkUtil(const KelNetworkUtil&) = delete;
    KelNetworkUtil& operator=(const KelNetworkUtil&) = delete;

    void statusChanged(int status);

    Listener _listener;
    // Taken on the main thread, pushed to from the monitor's thread.
    std::mutex _queueMutex;
    gx::ScheduledWork::Queue _queue;
};
