#pragma once

#include <sys/types.h>

namespace gx {

// Owned byte buffer from malloc. Deep copy, cheap move, and two calls that hand a
// raw buffer in (fastSet) and out (takeBuffer) without copying.
class Data {
public:
    Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    // Replaces the contents with a copy of size bytes; size <= 0 leaves it empty.
    void copy(const unsigned char* bytes, ssize_t size);
    // Takes a malloc'd buffer as its own. Meant for an empty Data: a buffer held
    // before is neither freed nor kept.
    void fastSet(unsigned char* bytes, ssize_t size);
    // Hands the buffer to the caller (who frees it) and becomes empty.
    unsigned char* takeBuffer(ssize_t* size);
    void clear();

    bool isNull() const { return _bytes == nullptr || _size == 0; }
    unsigned char* getBytes() const { return _bytes; }
    ssize_t getSize() const { return _size; }

private:
    unsigned char* _bytes = nullptr;
    ssize_t _size = 0;
};

} // namespace gx
