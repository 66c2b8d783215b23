#pragma once

#include <mutex>

namespace nxf {

// The framework's recursive mutex holder; usable with std::lock_guard.
class CLightLock {
public:
    CLightLock() = default;
    CLightLock(const CLightLock&) = delete;
    CLightLock& operator=(const CLightLock&) = delete;

    void lock() { _mutex.lock(); }
    bool try_lock() { return _mutex.try_lock(); }
    void unlock() { _mutex.unlock(); }

private:
    std::recursive_mutex _mutex;
};

using CLightLockGuard = std::lock_guard<CLightLock>;

} // namespace nxf
