/*
 * Serves bytes from a borrowed array, which the caller must keep alive, and holds the position
 * within 0..length.
 */
#include "game/spx/SPX_MemoryInput.h"

#include <cstring>

bool SPX_MemoryInput::setData(const unsigned char* data, int length) {
    if (data == nullptr || length < 0)
        return false;
    _data = data;
    _length = length;
    _position = 0;
    return true;
}

int SPX_MemoryInput::read() {
    if (_data == nullptr || _position >= _length)
        return -1;
    return _data[_position++];
}

int SPX_MemoryInput::readBytes(unsigned char* buffer, int length) {
    if (_data == nullptr || buffer == nullptr || length <= 0 || _position >= _length)
        return 0;
    // Ten bytes with the position at 7 leave 3, so a request for 5 copies 3.
    const int count = length < _length - _position ? length : _length - _position;
    std::memcpy(buffer, _data + _position, static_cast<size_t>(count));
    _position += count;
    return count;
}

int SPX_MemoryInput::seek(int offset, int origin) {
    // Summed in long long so that a large offset cannot overflow before the clamp; an origin other
    // than 0 or 1 counts from the end.
    long long base = origin == 0 ? 0 : origin == 1 ? _position : _length;
    long long target = base + offset;
    if (target < 0)
        target = 0;
    if (target > _length)
        target = _length;
    _position = static_cast<int>(target);
    return _position;
}
