/*
 * Keeps one process-wide atomic flag, initially false, that callers set and read without a lock.
 */
#include "host/device/IdleTimer.h"

#include <atomic>

namespace host {

namespace {
std::atomic<bool> s_disabled{false};
} // namespace

void IdleTimer::setDisabled(bool disabled) {
    s_disabled.store(disabled);
}

bool IdleTimer::isDisabled() {
    return s_disabled.load();
}

} // namespace host
