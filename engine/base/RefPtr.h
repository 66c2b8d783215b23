#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace gx {

// An owning pointer to a Ref object: holds one reference, taken on copy and given
// back on reset and destruction. adopt() takes over a reference the caller already
// holds (a freshly made object starts at 1), so it is not retained again.
template <class T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    explicit RefPtr(T* object) : _object(object) {
        if (_object)
            _object->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other._object) {}
    RefPtr(RefPtr&& other) noexcept : _object(other._object) { other._object = nullptr; }
    ~RefPtr() {
        if (_object)
            _object->release();
    }

    static RefPtr adopt(T* object) {
        RefPtr pointer;
        pointer._object = object;
        return pointer;
    }

    RefPtr& operator=(const RefPtr& other) {
        reset(other._object);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = _object;
            _object = other._object;
            other._object = nullptr;
            if (old)
                old->release();
        }
        return *this;
    }

    // Retains the new object before releasing the old one, so resetting to the object
    // already held never frees it.
    void reset(T* object = nullptr) {
        if (object)
            object->retain();
        T* old = _object;
        _object = object;
        if (old)
            old->release();
    }

    T* get() const { return _object; }
    T* operator->() const { return _object; }
    T& operator*() const { return *_object; }
    explicit operator bool() const { return _object != nullptr; }

private:
    T* _object = nullptr;
};

template <class T, class U> bool operator==(const RefPtr<T>& a, const U* b) {
    return a.get() == b;
}
template <class T, class U> bool operator!=(const RefPtr<T>& a, const U* b) {
    return a.get() != b;
}

// The create pattern: a new object, initialised with the arguments and autoreleased;
// null (the object deleted) when init fails.
template <class T, class... Args> T* createAutoreleased(Args&&... args) {
    T* object = new (std::nothrow) T();
    if (object && object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

} // namespace gx
