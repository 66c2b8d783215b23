#pragma once

#include <string>

namespace host {

// The process's shared URL cache as the phone's HTTP stack has one. Here no transfer
// caches: the capacities an application installs are kept and answered, nothing more.
class URLCache {
public:
    URLCache(long memoryCapacity, long diskCapacity, std::string diskPath)
        : _memoryCapacity(memoryCapacity), _diskCapacity(diskCapacity), _diskPath(std::move(diskPath)) {}

    static URLCache sharedURLCache();
    static void setSharedURLCache(const URLCache& cache);

    long memoryCapacity() const { return _memoryCapacity; }
    long diskCapacity() const { return _diskCapacity; }
    const std::string& diskPath() const { return _diskPath; }

private:
    long _memoryCapacity;
    long _diskCapacity;
    std::string _diskPath;
};

} // namespace host
