#pragma once

#include <cstdint>

// A growable byte block: the buffer under the script packages' stream.
class Bytesbuffer {
public:
    // 0 allocates nothing yet; otherwise a block of that many bytes at once.
    explicit Bytesbuffer(int32_t initialCapacity = 0);
    virtual ~Bytesbuffer();
    Bytesbuffer(const Bytesbuffer&) = delete;
    Bytesbuffer& operator=(const Bytesbuffer&) = delete;

    // Size 0; a block over 102400 bytes is given back.
    virtual void clear();
    void append(const void* bytes, int32_t count);

    const unsigned char* data() const { return _data; }
    int32_t capacity() const { return _capacity; }
    int32_t size() const { return _size; }

protected:
    // Grows by half until size + count fits; an allocation failure ends the process.
    void makeRoom(int32_t count);

    bool _readOnly = false;
    unsigned char* _data = nullptr;
    int32_t _capacity = 0;
    int32_t _size = 0;
};
