#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "scripting/LuaGLBindings.h"

namespace gx {

// The temporary array a "gl" function hands to GL: entries 1 to length of the table at the
// index, each read as a number (anything else reads 0), zero-filled up to the minimum GL
// is known to read. Not valid for a negative length or when the memory cannot be had; the
// function then returns without calling GL.
template <class T> class LuaGLArray {
public:
    LuaGLArray(lua_State* L, int index, long long length, long long minimum) {
        if (length < 0)
            return;
        const long long size = std::max<long long>({length, minimum, 1});
        _size = static_cast<std::size_t>(size);
        _values.reset(new (std::nothrow) T[_size]);
        if (!_values)
            return;
        const std::size_t read = static_cast<std::size_t>(length);
        for (std::size_t i = 0; i < read; ++i)
            _values[i] = LuaGLBindings::tableElement<T>(L, index, static_cast<int>(i + 1));
        std::memset(_values.get() + read, 0, (_size - read) * sizeof(T));
    }

    bool valid() const { return _values != nullptr; }
    const T* data() const { return _values.get(); }
    T* data() { return _values.get(); }
    std::size_t size() const { return _size; }

private:
    std::unique_ptr<T[]> _values;
    std::size_t _size = 0;
};

} // namespace gx
