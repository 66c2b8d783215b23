#pragma once

#include "nxf/base/CLightLock.h"

#include <vector>

namespace nxf {

// A process-wide stack of reusable objects (byte buffers, streams, call records).
// Objects come back cleared through their virtual clear(); the pool has no upper bound.
template <typename T> class CObjectPool {
public:
    // The pool of this type, built on first use.
    static CObjectPool& instance() {
        static CObjectPool pool;
        return pool;
    }

    CObjectPool() = default;
    CObjectPool(const CObjectPool&) = delete;
    CObjectPool& operator=(const CObjectPool&) = delete;
    ~CObjectPool() {
        try {
            drain();
        } catch (...) {
        }
    }

    T* take() {
        {
            CLightLockGuard guard(_lock);
            while (_count > 0) {
                T* object = _objects[--_count];
                if (object)
                    return object;
            }
        }
        return new T();
    }

    // Null is ignored; once the pool is closed the object is deleted.
    void giveBack(T* object) {
        if (!object)
            return;
        if (isClosed()) {
            delete object;
            return;
        }
        object->clear();
        CLightLockGuard guard(_lock);
        if (_closed) {
            delete object;
            return;
        }
        if (_objects.size() > _count)
            _objects[_count] = object;
        else
            _objects.push_back(object);
        ++_count;
    }

    // Deletes every free object and closes the pool.
    void drain() {
        CLightLockGuard guard(_lock);
        for (size_t i = 0; i < _count; ++i)
            delete _objects[i];
        _objects.clear();
        _count = 0;
        _closed = true;
    }

    bool isClosed() {
        CLightLockGuard guard(_lock);
        return _closed;
    }
    size_t freeCount() {
        CLightLockGuard guard(_lock);
        return _count;
    }

private:
    CLightLock _lock;
    std::vector<T*> _objects; // entries at and above _count are stale
    size_t _count = 0;
    bool _closed = false;
};

// Gives its object back to the pool when it goes out of scope.
template <typename T> class CPoolHolder {
public:
    explicit CPoolHolder(CObjectPool<T>& pool = CObjectPool<T>::instance())
        : _pool(pool), _object(pool.take()) {}
    CPoolHolder(const CPoolHolder&) = delete;
    CPoolHolder& operator=(const CPoolHolder&) = delete;
    ~CPoolHolder() {
        try {
            _pool.giveBack(_object);
        } catch (...) {
            delete _object;
        }
    }

    T* get() const { return _object; }
    T* operator->() const { return _object; }
    T& operator*() const { return *_object; }

private:
    CObjectPool<T>& _pool;
    T* _object;
};

} // namespace nxf
