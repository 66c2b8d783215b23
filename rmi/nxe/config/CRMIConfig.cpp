/*
 * Keeps one shared settings object, created on demand and dropped by release, and converts seconds
 * to saturated milliseconds for its setters.
 */
#include "nxe/config/CRMIConfig.h"

#include "nxf/base/CObjectManager.h"

#include <atomic>
#include <limits>

namespace nxe {

namespace {
std::atomic<CRMIConfig*> s_instance{nullptr};
} // namespace

CRMIConfig* CRMIConfig::instance() {
    CRMIConfig* config = s_instance.load(std::memory_order_acquire);
    if (config)
        return config;
    // Another thread may have created the object while this one waited for the lock, so the
    // pointer is read again before creating.
    nxf::CLightLockGuard guard(nxf::CObjectManager::instance());
    config = s_instance.load(std::memory_order_relaxed);
    if (!config) {
        config = new CRMIConfig;
        s_instance.store(config, std::memory_order_release);
    }
    return config;
}

void CRMIConfig::release() {
    CRMIConfig* old;
    {
        nxf::CLightLockGuard guard(nxf::CObjectManager::instance());
        old = s_instance.exchange(nullptr, std::memory_order_acq_rel);
    }
    // Pointers handed out earlier by instance are dangling from here on.
    delete old;
}

int32_t CRMIConfig::fromSeconds(int32_t seconds) {
    // Multiplied in 64 bits: 2147483 seconds give 2147483000, but 2147484 would give 2147484000,
    // above 2147483647, and is cut to that limit.
    const int64_t msec = int64_t(seconds) * 1000;
    if (msec > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (msec < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(msec);
}

} // namespace nxe
