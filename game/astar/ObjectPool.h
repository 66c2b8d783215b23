#pragma once

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

namespace astar {

// A process-wide pool of one kind of path-finding object. Objects are never deleted: put
// resets one and keeps it for the next get, so searches allocate nothing once the pool is
// warm. The pool lists every object it made, handed out or not, so one a caller never puts
// back is still the pool's, not lost. Locked, because the worker building a grid and the main thread
// returning the nodes of a dropped grid use the node pool at the same time.
template <class T> class ObjectPool {
public:
    static ObjectPool& getInstance() {
        static ObjectPool* pool = new ObjectPool();
        return *pool;
    }

    // A free object, or a new one when none is free.
    T* get() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (!_free.empty()) {
                T* object = _free.back();
                _free.pop_back();
                return object;
            }
            ++_created;
        }
        T* object = new T();
        std::lock_guard<std::mutex> lock(_mutex);
        _all.push_back(object);
        return object;
    }

    void put(T* object) {
        if (object == nullptr)
            return;
        object->reset();
        std::lock_guard<std::mutex> lock(_mutex);
        _free.push_back(object);
    }

    size_t getCreatedCount() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _created;
    }
    size_t getFreeCount() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _free.size();
    }

private:
    ObjectPool() = default;

    mutable std::mutex _mutex;
    std::vector<T*> _all;
    std::vector<T*> _free;
    size_t _created = 0;
};

} // namespace astar
