#pragma once

#include <cstdint>
#include <cstring>

namespace nxf {

// A growable block of bytes from the RMI allocator; `size` is the write position.
// A read-only buffer borrows its block: every change throws ExceptionCodeReadOnly (10012).
class CBytesBuffer {
public:
    static constexpr int32_t kInitialCapacity = 2048;
    // clear() keeps blocks up to this size for reuse.
    static constexpr int32_t kKeepOnClear = 102400;

    explicit CBytesBuffer(int32_t initialCapacity = kInitialCapacity);
    // A read-only view of bytes owned elsewhere.
    CBytesBuffer(const void* borrowed, int32_t size);
    CBytesBuffer(const CBytesBuffer&) = delete;
    CBytesBuffer& operator=(const CBytesBuffer&) = delete;
    virtual ~CBytesBuffer();

    virtual void clear();

    // Makes room for n more bytes; throws ExceptionOutOffMemery (10001) when it cannot.
    void reserve(int32_t n) {
        if (_readOnly || int64_t(_size) + n >= _capacity)
            grow(n);
    }
    void append(const void* bytes, int32_t n) {
        if (n <= 0)
            return;
        reserve(n);
        std::memcpy(_data + _size, bytes, size_t(n));
        _size += n;
    }
    // Drops n bytes from the front.
    void erase(int32_t n);
    void resize(int32_t n);
    void swap(CBytesBuffer& other);

    bool readOnly() const { return _readOnly; }
    char* data() { return _data; }
    const char* data() const { return _data; }
    int32_t size() const { return _size; }
    int32_t capacity() const { return _capacity; }

protected:
    void throwIfReadOnly() const;

    bool _readOnly = false;
    char* _data = nullptr;
    int32_t _capacity = 0;
    int32_t _size = 0;

private:
    void grow(int32_t n);
};

} // namespace nxf
