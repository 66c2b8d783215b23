/*
 * Owns an object by holding one count in it: construction from a pointer or another handle raises
 * the count, destruction lowers it, and a move passes it on untouched. Assignment and reset()
 * build a temporary handle and swap with it, so the old object is let go by the temporary's
 * destructor. Since the count lives in the object, a raw pointer may be wrapped again without
 * splitting ownership.
 */
#pragma once

#include "nxf/base/CException.h"
#include "nxf/base/CRefShared.h"

#include <cstddef>
#include <utility>

namespace nxf {

// Intrusive smart pointer over a CRefShared-derived T.
template <typename T> class CHandle {
public:
    CHandle() = default;
    CHandle(T* object) : _object(object) { retain(); }
    CHandle(const CHandle& other) : _object(other._object) { retain(); }
    CHandle(CHandle&& other) noexcept : _object(other._object) { other._object = nullptr; }
    template <typename U> CHandle(const CHandle<U>& other) : _object(other.get()) { retain(); }
    ~CHandle() { release(); }

    // The line that logs have always shown for an empty-handle access, wherever it sits.
    static constexpr int kNullAccessLine = 28;

    T* operator->() const { return checked(); }
    T& operator*() const { return *checked(); }

    T* checked() const {
        if (!_object)
            throw CNullHandleException(__FILE__, kNullAccessLine);
        return _object;
    }

    CHandle& operator=(const CHandle& other) {
        // The new object is retained before the old one is released, so assigning a handle to
        // itself cannot drop the count to zero.
        CHandle copy(other);
        swap(copy);
        return *this;
    }
    CHandle& operator=(CHandle&& other) noexcept {
        CHandle moved(std::move(other));
        swap(moved);
        return *this;
    }
    CHandle& operator=(T* object) {
        CHandle copy(object);
        swap(copy);
        return *this;
    }

    T* get() const { return _object; }
    explicit operator bool() const { return _object != nullptr; }
    void reset() {
        // This handle is already empty when the old object's destructor runs.
        CHandle empty;
        swap(empty);
    }
    void swap(CHandle& other) noexcept { std::swap(_object, other._object); }

    bool operator==(const CHandle& other) const { return _object == other._object; }
    bool operator!=(const CHandle& other) const { return _object != other._object; }

private:
    void retain() {
        if (_object)
            static_cast<CRefShared*>(_object)->incRef();
    }
    void release() {
        if (_object)
            static_cast<CRefShared*>(_object)->decRef();
    }

    T* _object = nullptr;
};

} // namespace nxf
