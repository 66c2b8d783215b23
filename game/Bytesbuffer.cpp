/*
 * Keeps one malloc'd block that append fills from the front and makeRoom enlarges, with the used
 * size counted apart from the capacity. Growth can move the block, so a pointer taken from data()
 * holds only until the next append or clear. Running out of memory ends the process, so callers
 * get no failure to handle.
 */
#include "game/Bytesbuffer.h"

#include <cstdlib>
#include <cstring>

#include "base/Log.h"

namespace {

constexpr int32_t kFirstBlock = 2048;
constexpr int32_t kLargestKeptBlock = 102400;

} // namespace

Bytesbuffer::Bytesbuffer(int32_t initialCapacity) {
    if (initialCapacity > 0) {
        _data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(initialCapacity)));
        if (_data == nullptr) {
            gx::logToSystem("Bytesbuffer: out of memory");
            std::abort();
        }
        _capacity = initialCapacity;
    }
}

Bytesbuffer::~Bytesbuffer() {
    if (!_readOnly)
        std::free(_data);
}

void Bytesbuffer::clear() {
    if (_readOnly)
        return;
    _size = 0;
    if (_capacity > kLargestKeptBlock) {
        std::free(_data);
        _data = nullptr;
        _capacity = 0;
    }
}

void Bytesbuffer::append(const void* bytes, int32_t count) {
    if (_readOnly || count <= 0)
        return;
    makeRoom(count);
    std::memcpy(_data + _size, bytes, static_cast<size_t>(count));
    _size += count;
}

void Bytesbuffer::makeRoom(int32_t count) {
    const int64_t needed = static_cast<int64_t>(_size) + count;
    if (needed < _capacity)
        return;
    if (needed > INT32_MAX) {
        gx::logToSystem("Bytesbuffer: over 2 GB");
        std::abort();
    }
    // An empty buffer starts from 2048: a request for 5000 bytes goes 2048, 3072, 4608, 6912 and
    // allocates 6912.
    int64_t capacity = _capacity > 0 ? _capacity : kFirstBlock;
    while (capacity < needed)
        capacity += capacity / 2;
    // Growing by half can pass the int32_t range although the needed size still fits it.
    if (capacity > INT32_MAX)
        capacity = INT32_MAX;
    void* grown = std::realloc(_data, static_cast<size_t>(capacity));
    if (grown == nullptr) {
        gx::logToSystem("Bytesbuffer: out of memory");
        std::abort();
    }
    _data = static_cast<unsigned char*>(grown);
    _capacity = static_cast<int32_t>(capacity);
}
