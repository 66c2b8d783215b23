#pragma once

#include <cstddef>
#include <string>

#include "base/Data.h"

namespace gx {

// Lets one reading routine fill any container: resize, then write through buffer().
class ResizableBuffer {
public:
    virtual ~ResizableBuffer() = default;
    virtual void resize(size_t size) = 0;
    virtual void* buffer() const = 0;
};

template <typename T> class ResizableBufferAdapter;

template <> class ResizableBufferAdapter<Data> : public ResizableBuffer {
public:
    explicit ResizableBufferAdapter(Data* data) : _data(data) {}
    // Keeps the first bytes; a failed reallocation leaves the Data as it was.
    void resize(size_t size) override;
    void* buffer() const override { return _data->getBytes(); }

private:
    Data* _data;
};

template <> class ResizableBufferAdapter<std::string> : public ResizableBuffer {
public:
    explicit ResizableBufferAdapter(std::string* string) : _string(string) {}
    // New characters are NUL.
    void resize(size_t size) override { _string->resize(size); }
    void* buffer() const override { return _string->empty() ? nullptr : &(*_string)[0]; }

private:
    std::string* _string;
};

} // namespace gx
