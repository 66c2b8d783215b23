/*
 * Keeps a mutex-guarded map from class name to factory; create copies the factory under the lock
 * and runs the copy after releasing it.
 */
#include "host/app/ClassRegistry.h"

namespace host {

ClassRegistry& ClassRegistry::shared() {
    // Built on the first call, so a ClassRegistration running during static initialisation finds a
    // ready registry.
    static ClassRegistry registry;
    return registry;
}

bool ClassRegistry::add(const std::string& name, Factory factory) {
    if (name.empty() || !factory)
        return false;
    std::lock_guard<std::mutex> lock(_mutex);
    // emplace leaves an existing entry alone, so the first factory under a name wins.
    return _factories.emplace(name, std::move(factory)).second;
}

bool ClassRegistry::remove(const std::string& name) {
    std::lock_guard<std::mutex> lock(_mutex);
    return _factories.erase(name) > 0;
}

bool ClassRegistry::has(const std::string& name) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _factories.count(name) > 0;
}

std::unique_ptr<Object> ClassRegistry::create(const std::string& name) const {
    Factory factory;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto it = _factories.find(name);
        if (it == _factories.end())
            return nullptr;
        factory = it->second;
    }
    // Outside the lock: a constructor may look up other classes.
    return factory();
}

} // namespace host
