#pragma once

#include <sys/types.h>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/Ref.h"

namespace gx {

// A standard vector of Ref-derived pointers that holds one reference to each element:
// an element is retained when it enters and released when it leaves. Destruction
// releases from the first element to the last. Null elements are not allowed.
template <class T> class Vector {
    static_assert(std::is_convertible<T, Ref*>::value, "gx::Vector holds pointers to Ref subclasses");

public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    Vector() = default;
    explicit Vector(ssize_t capacity) { reserve(capacity); }
    Vector(const Vector& other) : _data(other._data) { addRefForAll(); }
    Vector(Vector&& other) noexcept : _data(std::move(other._data)) {}
    ~Vector() { clear(); }

    Vector& operator=(const Vector& other) {
        if (this != &other) {
            // Retain first: other may hold objects whose only reference is ours.
            std::vector<T> copy = other._data;
            for (T object : copy)
                object->retain();
            clear();
            _data = std::move(copy);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            clear();
            _data = std::move(other._data);
            other._data.clear();
        }
        return *this;
    }

    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }
    reverse_iterator rbegin() { return _data.rbegin(); }
    const_reverse_iterator rbegin() const { return _data.rbegin(); }
    reverse_iterator rend() { return _data.rend(); }
    const_reverse_iterator rend() const { return _data.rend(); }

    void reserve(ssize_t n) {
        if (n > 0)
            _data.reserve(static_cast<size_t>(n));
    }
    ssize_t capacity() const { return static_cast<ssize_t>(_data.capacity()); }
    ssize_t size() const { return static_cast<ssize_t>(_data.size()); }
    bool empty() const { return _data.empty(); }

    // Index of the first occurrence, or -1.
    ssize_t getIndex(T object) const {
        auto it = std::find(_data.begin(), _data.end(), object);
        return it == _data.end() ? -1 : static_cast<ssize_t>(it - _data.begin());
    }
    const_iterator find(T object) const { return std::find(_data.begin(), _data.end(), object); }
    iterator find(T object) { return std::find(_data.begin(), _data.end(), object); }
    bool contains(T object) const { return find(object) != _data.end(); }

    T at(ssize_t index) const { return _data[static_cast<size_t>(index)]; }
    T front() const { return _data.front(); }
    T back() const { return _data.back(); }

    void pushBack(T object) {
        _data.push_back(object);
        object->retain();
    }
    void pushBack(const Vector<T>& other) {
        for (T object : other._data) {
            _data.push_back(object);
            object->retain();
        }
    }
    void insert(ssize_t index, T object) {
        _data.insert(_data.begin() + index, object);
        object->retain();
    }
    void popBack() {
        T last = _data.back();
        _data.pop_back();
        last->release();
    }
    // Removes the first occurrence, or every occurrence when removeAll is set.
    void eraseObject(T object, bool removeAll = false) {
        if (removeAll) {
            for (auto it = _data.begin(); it != _data.end();) {
                if (*it == object) {
                    it = _data.erase(it);
                    object->release();
                } else {
                    ++it;
                }
            }
        } else {
            auto it = std::find(_data.begin(), _data.end(), object);
            if (it != _data.end()) {
                _data.erase(it);
                object->release();
            }
        }
    }
    iterator erase(iterator position) {
        T object = *position;
        iterator next = _data.erase(position);
        // Released after the element has left, so a destructor sees the shortened vector.
        object->release();
        return next;
    }
    iterator erase(iterator first, iterator last) {
        std::vector<T> leaving(first, last);
        iterator next = _data.erase(first, last);
        for (T object : leaving)
            object->release();
        return next;
    }
    iterator erase(ssize_t index) { return erase(_data.begin() + index); }
    // Replaces the element at index; the new object is retained before the old one is released.
    void replace(ssize_t index, T object) {
        T old = _data[static_cast<size_t>(index)];
        object->retain();
        _data[static_cast<size_t>(index)] = object;
        old->release();
    }
    void swap(ssize_t index1, ssize_t index2) {
        std::swap(_data[static_cast<size_t>(index1)], _data[static_cast<size_t>(index2)]);
    }
    void reverse() { std::reverse(_data.begin(), _data.end()); }
    // Releases every element from the first to the last, then empties the vector.
    void clear() {
        std::vector<T> leaving;
        leaving.swap(_data);
        for (T object : leaving)
            object->release();
    }

private:
    void addRefForAll() {
        for (T object : _data)
            object->retain();
    }

    std::vector<T> _data;
};

} // namespace gx
