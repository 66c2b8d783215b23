#pragma once

#include <functional>
#include <mutex>

#include "base/Ref.h"
#include "host/app/NotificationCenter.h"

namespace gx {

// Platform notification names of game controllers coming and going; the object is the controller.
constexpr const char* kGCControllerDidConnectNotification = "GCControllerDidConnectNotification";
constexpr const char* kGCControllerDidDisconnectNotification = "GCControllerDidDisconnectNotification";

// Turns the platform's controller connect and disconnect notifications into calls of
// two callbacks given by its user. Nothing in the engine registers with it yet, so it
// stays idle. One shared instance.
class GCControllerConnectionEventHandler : public Ref {
public:
    using ControllerBlock = std::function<void(const host::NotificationValue& controller)>;

    static GCControllerConnectionEventHandler* getInstance();
    // Releases the instance; the next getInstance makes a new one.
    static void destroyInstance();

    ~GCControllerConnectionEventHandler() override;

    // Stores both callbacks, then observes both notifications in the default centre from
    // any sender. A second call replaces the callbacks and observes a second time, so each
    // notification then calls its callback twice.
    void observerConnection(ControllerBlock connection, ControllerBlock disconnection);

    void onControllerConnected(const host::Notification& notification);
    void onControllerDisconnected(const host::Notification& notification);

private:
    GCControllerConnectionEventHandler() = default;

    mutable std::mutex _mutex; // the callbacks may be set and called from different threads
    ControllerBlock _connectionBlock;
    ControllerBlock _disconnectionBlock;
};

} // namespace gx
