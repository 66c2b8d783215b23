#pragma once

#include <utility>

#include "base/Ref.h"
#include "base/RefTracker.h"

namespace gx {

// A weak pointer to an engine object that another owner may free. It shares the object's
// life record (RefLife), which the object's destructor marks dead, so asking whether the
// object lives reads one flag, without a lock; an object made later at the same address
// has a record of its own.
template <class T> class TrackedRef {
public:
    TrackedRef() = default;
    explicit TrackedRef(T* object) { reset(object); }
    TrackedRef(const TrackedRef& other) : _object(other._object), _life(other._life) {
        if (_life != nullptr)
            _life->take();
    }
    TrackedRef(TrackedRef&& other) noexcept
        : _object(std::exchange(other._object, nullptr)), _life(std::exchange(other._life, nullptr)) {}
    TrackedRef& operator=(TrackedRef other) noexcept {
        std::swap(_object, other._object);
        std::swap(_life, other._life);
        return *this;
    }
    ~TrackedRef() {
        if (_life != nullptr)
            _life->drop();
    }

    void reset(T* object = nullptr) {
        // The Ref inside the object is taken while it lives: a class with Ref as a later or
        // virtual base keeps it at another address than its own, and a dead object's cannot
        // be computed.
        RefLife* life = RefTracker::takeLife(object);
        if (_life != nullptr)
            _life->drop();
        _object = object;
        _life = life;
    }
    // The object while it lives; once it is gone, null from then on (both ask the same).
    T* get() const { return peek(); }
    T* peek() const { return _object != nullptr && _life->isAlive() ? _object : nullptr; }
    // Whether it was set to this object, whether or not it still lives (the object passed
    // must be alive or null).
    bool isSetTo(const T* object) const {
        return object == _object &&
               (object != nullptr ? RefTracker::lifeOf(object) == _life : _life == nullptr);
    }

private:
    T* _object = nullptr;
    RefLife* _life = nullptr;
};

} // namespace gx
