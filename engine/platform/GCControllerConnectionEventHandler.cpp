/*
 * Relays game controller connect and disconnect notifications to two stored callbacks.
 * observerConnection stores the callbacks first, then registers one lambda per notification name
 * with the default centre; when a notification arrives, the matching handler copies its callback
 * under the mutex and calls it with the notification's object. Each registration names the
 * instance as its owner, which lets the destructor withdraw them together.
 */
#include "platform/GCControllerConnectionEventHandler.h"

#include "base/Log.h"

namespace gx {

namespace {
GCControllerConnectionEventHandler* s_instance = nullptr;
} // namespace

GCControllerConnectionEventHandler* GCControllerConnectionEventHandler::getInstance() {
    if (!s_instance)
        s_instance = new GCControllerConnectionEventHandler();
    return s_instance;
}

void GCControllerConnectionEventHandler::destroyInstance() {
    if (s_instance) {
        GCControllerConnectionEventHandler* instance = s_instance;
        // Cleared before the release, so a getInstance call made while the destructor runs gets a
        // new object and not the dying one.
        s_instance = nullptr;
        instance->release();
    }
}

GCControllerConnectionEventHandler::~GCControllerConnectionEventHandler() {
    // The lambdas capture a bare this, so they must leave the centre before the members they use
    // are gone.
    host::NotificationCenter::defaultCenter().removeObserversOf(this);
    std::lock_guard<std::mutex> lock(_mutex);
    _connectionBlock = nullptr;
    _disconnectionBlock = nullptr;
}

void GCControllerConnectionEventHandler::observerConnection(ControllerBlock connection,
                                                            ControllerBlock disconnection) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _connectionBlock = std::move(connection);
        _disconnectionBlock = std::move(disconnection);
    }
    host::NotificationCenter& center = host::NotificationCenter::defaultCenter();
    center.addObserver(
        kGCControllerDidConnectNotification,
        [this](const host::Notification& notification) { onControllerConnected(notification); }, this);
    center.addObserver(
        kGCControllerDidDisconnectNotification,
        [this](const host::Notification& notification) { onControllerDisconnected(notification); }, this);
}

void GCControllerConnectionEventHandler::onControllerConnected(const host::Notification& notification) {
    ControllerBlock block;
    {
        // Copied under the lock but called outside it: the callback may itself call
        // observerConnection, which takes the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(_mutex);
        block = _connectionBlock;
    }
    // An empty callback is the caller's mistake; it must not end the process.
    if (!block) {
        log("GCControllerConnectionEventHandler: no connection callback");
        return;
    }
    block(notification.object);
}

void GCControllerConnectionEventHandler::onControllerDisconnected(const host::Notification& notification) {
    ControllerBlock block;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        block = _disconnectionBlock;
    }
    if (!block) {
        log("GCControllerConnectionEventHandler: no disconnection callback");
        return;
    }
    block(notification.object);
}

} // namespace gx
