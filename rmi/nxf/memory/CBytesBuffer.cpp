/*
 * Manages a byte block whose capacity grows by half at a time through the shared allocator. The
 * inline reserve() calls grow() when room runs short, and also for a read-only buffer so that the
 * check there throws. Growing, clearing or erasing can move or drop the block, so pointers from
 * data() must be fetched again afterwards.
 */
#include "nxf/memory/CBytesBuffer.h"

#include "nxf/base/CException.h"
#include "nxf/base/ExceptionCodes.h"
#include "nxf/memory/CAllocator.h"

#include <cstdint>
#include <limits>
#include <utility>

namespace nxf {

CBytesBuffer::CBytesBuffer(int32_t initialCapacity) {
    if (initialCapacity > 0) {
        _data = static_cast<char*>(CAllocator::instance()->allocate(size_t(initialCapacity)));
        // A refused block leaves an empty buffer with capacity 0; the next growth tries again.
        if (_data)
            _capacity = initialCapacity;
    }
}

CBytesBuffer::CBytesBuffer(const void* borrowed, int32_t size)
    : _readOnly(true), _data(static_cast<char*>(const_cast<void*>(borrowed))), _capacity(size), _size(size) {}

CBytesBuffer::~CBytesBuffer() {
    if (_readOnly || !_data)
        return;
    try {
        CAllocator::instance()->deallocate(_data);
    } catch (...) {
        // Only a failing allocator lock can get here; leaking the block beats terminating.
    }
}

void CBytesBuffer::throwIfReadOnly() const {
    if (_readOnly)
        throw CException(kTextReadOnly, kCodeReadOnly);
}

void CBytesBuffer::grow(int32_t n) {
    throwIfReadOnly();
    // Summed in 64 bits so that a size near the 32-bit limit cannot wrap.
    const int64_t needed = int64_t(_size) + (n > 0 ? n : 0);
    if (needed < _capacity)
        return;
    int64_t capacity = _data ? _capacity : kInitialCapacity;
    if (capacity <= 0)
        capacity = kInitialCapacity;
    // From 2048 with 5000 needed: 3072, 4608, 6912.
    while (capacity < needed)
        capacity += capacity / 2;
    // Sizes are 32-bit: a request past that is as unservable as an allocator refusal.
    if (capacity > std::numeric_limits<int32_t>::max())
        throw CException(kTextOutOfMemory, kCodeOutOfMemory);
    CAllocator* allocator = CAllocator::instance();
    void* block =
        _data ? allocator->reallocate(_data, size_t(capacity)) : allocator->allocate(size_t(capacity));
    if (!block)
        throw CException(kTextOutOfMemory, kCodeOutOfMemory);
    // Set only after success, so a throw above leaves the fields as they were.
    _data = static_cast<char*>(block);
    _capacity = int32_t(capacity);
}

void CBytesBuffer::clear() {
    throwIfReadOnly();
    _size = 0;
    // A block of exactly 102400 bytes is kept; after a larger one is dropped, growth starts over
    // from 2048.
    if (_capacity > kKeepOnClear) {
        CAllocator::instance()->deallocate(_data);
        _data = nullptr;
        _capacity = 0;
    }
}

void CBytesBuffer::erase(int32_t n) {
    throwIfReadOnly();
    if (n < 1)
        return;
    if (n >= _size) {
        clear();
        return;
    }
    std::memmove(_data, _data + n, size_t(_size - n));
    _size -= n;
}

void CBytesBuffer::resize(int32_t n) {
    throwIfReadOnly();
    if (n < 0)
        n = 0;
    // Bytes gained by growing are not initialised; shrinking keeps the block.
    if (n >= _capacity)
        reserve(n - _size);
    _size = n;
}

void CBytesBuffer::swap(CBytesBuffer& other) {
    throwIfReadOnly();
    // Both are checked before either changes.
    other.throwIfReadOnly();
    std::swap(_data, other._data);
    std::swap(_capacity, other._capacity);
    std::swap(_size, other._size);
}

} // namespace nxf
