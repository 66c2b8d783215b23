/*
 * Carries reachability changes from the monitor to the one script listener. The constructor
 * installs the monitor's callback, startMonitoring captures the main thread's queue and starts the
 * monitor, and a change is then turned into a number and queued for statusChanged. A change that
 * arrives before any queue was captured is dropped.
 */
#include "game/services/KelNetworkUtil.h"

#include <new>
#include <string>

#include "base/Log.h"
#include "scheduler/Scheduler.h"
#include "scheduler/ScheduledWork.h"
#include "host/device/ReachabilityMonitor.h"

namespace {

KelNetworkUtil* s_networkUtil = nullptr;

// Any status without its own case falls to 0, so a new kind of connection reads as not reachable
// until it is added here.
int statusNumber(host::ReachabilityMonitor::Status status) {
    switch (status) {
    case host::ReachabilityMonitor::ReachableViaWiFi:
        return 1;
    case host::ReachabilityMonitor::ReachableViaWWAN:
        return 2;
    default:
        return 0;
    }
}

} // namespace

KelNetworkUtil* KelNetworkUtil::getInstance() {
    if (s_networkUtil == nullptr)
        s_networkUtil = new (std::nothrow) KelNetworkUtil();
    return s_networkUtil;
}

KelNetworkUtil::KelNetworkUtil() {
    // The monitor may call from its watcher thread: the change reaches the listener through
    // the main thread's queue. The object lives for the whole process.
    host::ReachabilityMonitor::shared().setCallback([this](host::ReachabilityMonitor::Status status) {
        const int number = statusNumber(status);
        // Held over both the test and the push, since startMonitoring may be assigning the queue
        // on another thread.
        std::lock_guard<std::mutex> lock(_queueMutex);
        if (_queue)
            _queue.push([this, number] { statusChanged(number); });
    });
}

void KelNetworkUtil::startMonitoring() {
    // When no queue is available now, the one captured earlier stays in use.
    if (gx::ScheduledWork::Queue queue = gx::ScheduledWork::queueOf()) {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _queue = std::move(queue);
    }
    // A failed start is only logged; getNetworkStatus still asks the monitor directly.
    std::string reason;
    if (!host::ReachabilityMonitor::shared().start(&reason))
        gx::log("network status: changes are not watched: %s", reason.c_str());
}

void KelNetworkUtil::stopMonitoring() {
    host::ReachabilityMonitor::shared().stop();
}

int KelNetworkUtil::getNetworkStatus() {
    return statusNumber(host::ReachabilityMonitor::shared().status());
}

void KelNetworkUtil::addNetworkStatusEventListener(const Listener& listener) {
    _listener = listener;
}

void KelNetworkUtil::removeNetworkStatusEventListener() {
    _listener = nullptr;
}

void KelNetworkUtil::statusChanged(int status) {
    // Through a copy: the script's listener may replace or remove itself.
    if (const Listener listener = _listener)
        listener(status);
}
