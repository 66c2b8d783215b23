/*
 * Keeps the creation lock and a list of counters, which it does not own, guarded by a separate
 * lock. Counters join and leave the list from their constructors and destructors, so it has to
 * work during program load and exit.
 */
#include "nxf/base/CObjectManager.h"

#include <algorithm>

namespace nxf {

namespace {

// Function-local statics so that counters built at load in any order find them ready,
// and outlive those counters.
CLightLock& creationLock() {
    static CLightLock lock;
    return lock;
}

CLightLock& unusedLock() {
    static CLightLock lock;
    return lock;
}

CLightLock& registryLock() {
    static CLightLock lock;
    return lock;
}

std::vector<CCountHandler*>& registry() {
    static std::vector<CCountHandler*> list;
    return list;
}

// Builds the statics while this unit loads, even if no counter has asked for them yet.
struct Startup {
    Startup() {
        creationLock();
        unusedLock();
        registryLock();
        registry();
    }
} startup;

} // namespace

CLightLock& CObjectManager::instance() {
    return creationLock();
}

void CObjectManager::addCounter(CCountHandler* counter) {
    CLightLock& lock = registryLock();
    CLightLockGuard guard(lock);
    registry().push_back(counter);
}

void CObjectManager::removeCounter(CCountHandler* counter) {
    CLightLock& lock = registryLock();
    CLightLockGuard guard(lock);
    auto& list = registry();
    // A counter that is not listed leaves the list unchanged.
    list.erase(std::remove(list.begin(), list.end(), counter), list.end());
}

void CObjectManager::clearCounters() {
    CLightLock& lock = registryLock();
    CLightLockGuard guard(lock);
    registry().clear();
}

std::vector<CCountHandler*> CObjectManager::counters() {
    CLightLock& lock = registryLock();
    CLightLockGuard guard(lock);
    // Returns a copy made under the lock; its pointers hold only while the counters live.
    return registry();
}

} // namespace nxf
