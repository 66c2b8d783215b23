#pragma once

#include <cstdint>

#include "base/Ref.h"
#include "base/RefTracker.h"

namespace gx {

// A weak pointer to an engine object that another owner may free. The object is tracked,
// and its id, kept beside the address, tells it from a later object made at that address.
template <class T> class TrackedRef {
public:
    TrackedRef() = default;
    explicit TrackedRef(T* object) { reset(object); }

    void reset(T* object = nullptr) {
        // The Ref inside the object is taken while it lives: a class with Ref as a later or
        // virtual base keeps it at another address than its own, and a dead object's cannot
        // be computed.
        const Ref* ref = object;
        RefTracker::track(const_cast<Ref*>(ref));
        _object = object;
        _ref = ref;
        _id = object != nullptr ? ref->_ID : 0;
    }
    // The object while it lives; once it is gone, null from then on.
    T* get() {
        if (_object != nullptr && RefTracker::find(_ref, _id) == nullptr) {
            _object = nullptr;
            _ref = nullptr;
        }
        return _object;
    }
    // The same answer without forgetting a dead object.
    T* peek() const {
        return _object != nullptr && RefTracker::find(_ref, _id) != nullptr ? _object : nullptr;
    }
    // Whether it was set to this object, by address and id, whether or not it still lives.
    bool isSetTo(const T* object) const {
        return object == _object && (object != nullptr ? static_cast<const Ref*>(object)->_ID : 0) == _id;
    }

private:
    T* _object = nullptr;
    const Ref* _ref = nullptr;
    std::uint64_t _id = 0;
};

} // namespace gx
