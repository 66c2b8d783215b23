#include "host/net/URLCache.h"

#include <mutex>

namespace host {

namespace {

std::mutex s_mutex;

URLCache& shared() {
    // The platform's default sizes before an application installs its own.
    static URLCache cache(512 * 1024, 10 * 1024 * 1024, "");
    return cache;
}

} // namespace

URLCache URLCache::sharedURLCache() {
    std::lock_guard<std::mutex> lock(s_mutex);
    return shared();
}

void URLCache::setSharedURLCache(const URLCache& cache) {
    std::lock_guard<std::mutex> lock(s_mutex);
    shared() = cache;
}

} // namespace host
