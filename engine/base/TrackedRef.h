#pragma once

#include "base/RefTracker.h"

namespace gx {

// A weak pointer to an engine object that another owner may free. The object is tracked,
// and its id, kept beside the address, tells it from a later object made at that address.
template <class T> class TrackedRef {
public:
    void reset(T* object = nullptr) {
        RefTracker::track(object);
        _object = object;
        _id = object != nullptr ? object->_ID : 0;
    }
    // The object while it lives; once it is gone, null from then on.
    T* get() {
        if (_object != nullptr && RefTracker::find(_object, _id) == nullptr)
            _object = nullptr;
        return _object;
    }
    // Whether it was set to this object, by address and id, whether or not it still lives.
    bool isSetTo(const T* object) const {
        return object == _object && (object != nullptr ? object->_ID : 0) == _id;
    }

private:
    T* _object = nullptr;
    unsigned int _id = 0;
};

} // namespace gx
