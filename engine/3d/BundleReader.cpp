/*
 * Walks through a model file held in memory, handing out raw elements, length-prefixed strings and
 * matrices. After init, the string and matrix readers go through read, which moves the shared
 * position forward; seek moves it directly.
 */
#include "3d/BundleReader.h"

#include <cstdint>
#include <cstring>

namespace gx {

void BundleReader::init(const char* buffer, ssize_t length) {
    _buffer = buffer;
    _length = buffer ? length : 0;
    _position = 0;
}

// For size 4 and count 3 with 10 bytes left, 10 / 4 gives 2 whole elements, so all 10 bytes are
// copied and 3 is returned.
ssize_t BundleReader::read(void* destination, ssize_t size, ssize_t count) {
    if (!_buffer || _position >= _length || size <= 0 || count <= 0)
        return 0;
    const ssize_t available = _length - _position;
    // Dividing the bytes left, rather than multiplying size by count first, keeps a huge count
    // from overflowing the test.
    if (count <= available / size) {
        std::memcpy(destination, _buffer + _position, static_cast<size_t>(size * count));
        _position += size * count;
        return count;
    }
    const ssize_t whole = available / size;
    std::memcpy(destination, _buffer + _position, static_cast<size_t>(available));
    _position = _length;
    return available > whole * size ? whole + 1 : whole;
}

std::string BundleReader::readString() {
    std::uint32_t length = 0;
    if (read(&length, 4, 1) != 1 || length == 0 || length > static_cast<std::uint64_t>(bytesLeft()))
        return std::string();
    std::string text(length, '\0');
    if (read(&text[0], 1, length) != static_cast<ssize_t>(length))
        return std::string();
    return text;
}

bool BundleReader::readMatrix(float* destination) {
    return read(destination, sizeof(float), 16) == 16;
}

bool BundleReader::seek(long offset, int origin) {
    if (!_buffer)
        return false;
    long long base = 0;
    if (origin == 1)
        base = _position;
    else if (origin == 2)
        base = _length;
    else if (origin != 0)
        return false;
    const long long target = base + offset;
    if (target < 0)
        return false;
    _position = static_cast<ssize_t>(target);
    return true;
}

} // namespace gx
