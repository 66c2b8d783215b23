#pragma once

#include <string>

#include <sys/types.h>

#include "base/Ref.h"

namespace gx {

// A read cursor over a model file's bytes held by someone else, who keeps them alive while
// reading. All numbers are read in the machine's (little-endian) byte order.
class BundleReader : public Ref {
public:
    BundleReader() = default;
    ~BundleReader() override = default;

    // Reads from the start of these bytes.
    void init(const char* buffer, ssize_t length);

    // Copies up to count elements of size bytes and answers how many it delivered. With
    // fewer bytes left than asked it copies the whole elements that fit and then the rest
    // of a partial element, which counts as delivered; the position ends at the end.
    ssize_t read(void* destination, ssize_t size, ssize_t count);
    // A u32 byte count, then that many bytes; empty when the count cannot be read, is 0 or
    // exceeds the bytes left (then only the count is consumed).
    std::string readString();
    // 16 floats; true when all 16 were delivered.
    bool readMatrix(float* destination);
    // Origin 0 from the start, 1 from the position, 2 from the end. False without bytes,
    // for another origin, or for a position below 0 (so no read copies from before the
    // buffer); a position past the end is kept and reads there deliver nothing.
    bool seek(long offset, int origin);

    ssize_t tell() const { return _position; }
    ssize_t length() const { return _length; }
    // Bytes from the position to the end; 0 past the end.
    ssize_t bytesLeft() const { return _position < _length ? _length - _position : 0; }

private:
    ssize_t _position = 0;
    ssize_t _length = 0;
    const char* _buffer = nullptr;
};

} // namespace gx
