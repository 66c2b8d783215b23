/*
 * Decodes script package values from the inherited byte buffer at one shared read position. The
 * variable-length reads take their length from readSize, which itself uses readByte and readInt,
 * so a read that fails midway restores the position saved at its start.
 */
#include "game/Serializestream.h"

#include <cstring>

Serializestream::Serializestream() : Bytesbuffer(2048) {}

void Serializestream::clear() {
    _readPosition = 0;
    Bytesbuffer::clear();
}

bool Serializestream::readByte(uint8_t& value) {
    if (remaining() < 1)
        return false;
    value = _data[_readPosition++];
    return true;
}

bool Serializestream::readInt(int32_t& value) {
    if (remaining() < 4)
        return false;
    const unsigned char* b = _data + _readPosition;
    // Widening to unsigned first keeps a top byte of 128 or more from shifting into an int's sign
    // bit; FE FF FF FF gives -2.
    value = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                 uint32_t(b[3]) << 24);
    _readPosition += 4;
    return true;
}

bool Serializestream::readSize(int32_t& value) {
    const int32_t start = _readPosition;
    uint8_t first = 0;
    if (!readByte(first))
        return false;
    // Byte 200 is the size 200; 255, 2C, 01, 00, 00 is 300.
    if (first != 255) {
        value = first;
        return true;
    }
    int32_t wide = 0;
    if (!readInt(wide) || wide < 0) {
        // The marker byte, and perhaps the int, are already consumed here.
        _readPosition = start;
        return false;
    }
    value = wide;
    return true;
}

bool Serializestream::readString(std::string& value) {
    const int32_t start = _readPosition;
    int32_t length = 0;
    if (!readSize(length))
        return false;
    // readSize never gives a negative length, so this one comparison also covers the cast below.
    if (length > remaining()) {
        _readPosition = start;
        return false;
    }
    value.assign(reinterpret_cast<const char*>(_data + _readPosition), static_cast<size_t>(length));
    _readPosition += length;
    return true;
}

bool Serializestream::readBytes(std::vector<unsigned char>& value) {
    const int32_t start = _readPosition;
    int32_t length = 0;
    if (!readSize(length))
        return false;
    if (length > remaining()) {
        _readPosition = start;
        return false;
    }
    value.assign(_data + _readPosition, _data + _readPosition + length);
    _readPosition += length;
    return true;
}
