/*
 * Defers releases: a pool collects object pointers and drops one reference for each when it is
 * cleared or destroyed. Pools register themselves with a manager made on first use, and the last
 * one pushed is current. A dying pool pops whatever is on top, so pools must be destroyed in
 * reverse order of creation.
 */
#include "base/AutoreleasePool.h"

#include "base/Ref.h"

namespace gx {

namespace {
ReleasePoolManager* s_poolManager = nullptr;
}

ReleasePool::ReleasePool(const std::string& name) : _name(name) {
    _managedObjects.reserve(150);
    ReleasePoolManager::getInstance()->push(this);
}

ReleasePool::~ReleasePool() {
    clear();
    ReleasePoolManager::getInstance()->pop();
}

void ReleasePool::addObject(Ref* object) {
    _managedObjects.push_back(object);
}

void ReleasePool::clear() {
    // Moved out first: releases may autorelease further objects into this pool.
    std::vector<Ref*> releasings;
    releasings.swap(_managedObjects);
    for (Ref* object : releasings) {
        object->release();
    }
}

ReleasePoolManager* ReleasePoolManager::getInstance() {
    if (s_poolManager == nullptr) {
        // Stored before the default pool exists: its constructor pushes itself here.
        s_poolManager = new ReleasePoolManager();
        // The pointer is not kept here: destroyInstance() finds the pool on the stack and deletes
        // it.
        new ReleasePool("gx autorelease pool");
    }
    return s_poolManager;
}

void ReleasePoolManager::destroyInstance() {
    if (s_poolManager == nullptr) {
        return;
    }
    while (!s_poolManager->_releasePoolStack.empty()) {
        delete s_poolManager->_releasePoolStack.back();
    }
    // The manager goes last, since the pools' destructors call getInstance(), which would build a
    // new one if the pointer were already null.
    delete s_poolManager;
    s_poolManager = nullptr;
}

ReleasePoolManager::ReleasePoolManager() {
    _releasePoolStack.reserve(10);
}

ReleasePool* ReleasePoolManager::getCurrentPool() const {
    return _releasePoolStack.back();
}

void ReleasePoolManager::push(ReleasePool* pool) {
    _releasePoolStack.push_back(pool);
}

void ReleasePoolManager::pop() {
    if (!_releasePoolStack.empty()) {
        _releasePoolStack.pop_back();
    }
}

} // namespace gx
