/*
 * Delivers injected accelerometer readings to the managers alive in the process. Each manager owns
 * a State and lists it in a global registry; an injection collects the live states, then calls
 * their handlers one by one. The registry mutex guards the list, and each State's own mutex guards
 * its interval and handler.
 */
#include "host/input/MotionManager.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace host {

struct MotionManager::State {
    std::mutex mutex;
    double interval = 0.01;
    // Shared so an injection already under way keeps a handler alive while it runs.
    std::shared_ptr<AccelerometerHandler> handler;
};

namespace {
std::mutex s_registryMutex;
// Weak pointers, so being listed does not keep a destroyed manager's state alive.
std::vector<std::weak_ptr<MotionManager::State>>& registry() {
    static std::vector<std::weak_ptr<MotionManager::State>> managers;
    return managers;
}
} // namespace

MotionManager::MotionManager() : _state(std::make_shared<State>()) {
    std::lock_guard<std::mutex> lock(s_registryMutex);
    registry().push_back(_state);
}

MotionManager::~MotionManager() {
    // An injection that has already collected this state then finds no handler, unless it copied
    // the handler before this call.
    stopAccelerometerUpdates();
    std::lock_guard<std::mutex> lock(s_registryMutex);
    auto& managers = registry();
    managers.erase(std::remove_if(managers.begin(), managers.end(),
                                  [this](const std::weak_ptr<State>& w) {
                                      auto s = w.lock();
                                      // Also sweeps out entries whose state has expired.
                                      return !s || s == _state;
                                  }),
                   managers.end());
}

void MotionManager::setAccelerometerUpdateInterval(double seconds) {
    std::lock_guard<std::mutex> lock(_state->mutex);
    _state->interval = seconds;
}

double MotionManager::accelerometerUpdateInterval() const {
    std::lock_guard<std::mutex> lock(_state->mutex);
    return _state->interval;
}

void MotionManager::startAccelerometerUpdates(AccelerometerHandler handler) {
    std::lock_guard<std::mutex> lock(_state->mutex);
    // An empty function must become a null pointer: isAccelerometerActive() and the injection test
    // only the pointer, and calling an empty std::function throws.
    if (handler)
        _state->handler = std::make_shared<AccelerometerHandler>(std::move(handler));
    else
        _state->handler.reset();
}

void MotionManager::stopAccelerometerUpdates() {
    std::lock_guard<std::mutex> lock(_state->mutex);
    _state->handler.reset();
}

bool MotionManager::isAccelerometerActive() const {
    std::lock_guard<std::mutex> lock(_state->mutex);
    return _state->handler != nullptr;
}

int MotionManager::injectAccelerometerData(const AccelerometerData& data) {
    std::vector<std::shared_ptr<State>> managers;
    {
        std::lock_guard<std::mutex> lock(s_registryMutex);
        for (const auto& w : registry()) {
            // The strong reference keeps the state and its mutex valid even if the manager is
            // destroyed during the loop below.
            if (auto s = w.lock())
                managers.push_back(std::move(s));
        }
    }
    // Handlers run outside every lock, so they may stop or start updates themselves.
    int delivered = 0;
    for (const auto& state : managers) {
        std::shared_ptr<AccelerometerHandler> handler;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            // Looked up just before the call, so a handler that stops a later manager keeps this
            // reading from it. With two managers and one of them stopped, the result is 1.
            handler = state->handler;
        }
        if (handler) {
            (*handler)(data);
            ++delivered;
        }
    }
    return delivered;
}

} // namespace host
