/*
 * Keeps one malloc'd buffer with its size. Copies go through copy(), moves hand over the pointer
 * and empty the source, and clear() uses free(), so a buffer given to fastSet() must come from
 * malloc.
 */
#include "base/Data.h"

#include <cstdlib>
#include <cstring>

namespace gx {

Data::Data(const Data& other) {
    copy(other._bytes, other._size);
}

Data::Data(Data&& other) noexcept : _bytes(other._bytes), _size(other._size) {
    other._bytes = nullptr;
    other._size = 0;
}

Data::~Data() {
    clear();
}

Data& Data::operator=(const Data& other) {
    // Without this test copy() would free the buffer before reading from it.
    if (this != &other) {
        copy(other._bytes, other._size);
    }
    return *this;
}

Data& Data::operator=(Data&& other) noexcept {
    // Self-move leaves the Data empty; its buffer is freed once, never kept dangling.
    clear();
    if (this != &other) {
        _bytes = other._bytes;
        _size = other._size;
        other._bytes = nullptr;
        other._size = 0;
    }
    return *this;
}

void Data::copy(const unsigned char* bytes, ssize_t size) {
    // The old buffer goes first, so bytes must not point into it.
    clear();
    if (size > 0 && bytes != nullptr) {
        _bytes = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
        // A failed allocation is not reported: the Data just stays empty with size 0.
        if (_bytes != nullptr) {
            std::memcpy(_bytes, bytes, static_cast<size_t>(size));
            _size = size;
        }
    }
}

void Data::fastSet(unsigned char* bytes, ssize_t size) {
    _bytes = bytes;
    _size = size;
}

unsigned char* Data::takeBuffer(ssize_t* size) {
    unsigned char* bytes = _bytes;
    if (size != nullptr) {
        *size = _size;
    }
    _bytes = nullptr;
    _size = 0;
    return bytes;
}

void Data::clear() {
    std::free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

} // namespace gx
