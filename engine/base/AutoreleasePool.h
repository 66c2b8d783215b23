#pragma once

#include <string>
#include <vector>

namespace gx {

class Ref;

// A pool of deferred releases; each entry stands for one reference it will drop.
class ReleasePool {
public:
    // Becomes the current pool of ReleasePoolManager.
    explicit ReleasePool(const std::string& name);
    ~ReleasePool();

    void addObject(Ref* object);
    // Releases every entry once, in the order added. Objects autoreleased meanwhile
    // wait for the next clear.
    void clear();

    const std::string& getName() const { return _name; }

private:
    ReleasePool(const ReleasePool&) = delete;
    ReleasePool& operator=(const ReleasePool&) = delete;

    std::string _name;
    std::vector<Ref*> _managedObjects;
};

// The stack of pools; the last one is current. The system only ever has the default
// pool "gx autorelease pool".
class ReleasePoolManager {
public:
    static ReleasePoolManager* getInstance();
    // Deletes every pool (each clears itself first) and the manager.
    static void destroyInstance();

    ReleasePool* getCurrentPool() const;

private:
    friend class ReleasePool;
    ReleasePoolManager();
    void push(ReleasePool* pool);
    void pop();

    std::vector<ReleasePool*> _releasePoolStack;
};

} // namespace gx
