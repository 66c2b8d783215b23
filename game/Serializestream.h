#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/Bytesbuffer.h"

// The reduced serialise stream of the script packages. Every read checks the bytes
// left and answers false, without moving, when the value would run past the end.
class Serializestream : public Bytesbuffer {
public:
    // A 2048-byte block, read position 0.
    Serializestream();

    void clear() override;

    int32_t readPosition() const { return _readPosition; }
    int32_t remaining() const { return _size - _readPosition; }

    bool readByte(uint8_t& value);
    // 4 bytes, little-endian, signed.
    bool readInt(int32_t& value);
    // One byte 0-254 is the value; 255 is followed by an int holding it. Negative fails.
    bool readSize(int32_t& value);
    bool readString(std::string& value);
    bool readBytes(std::vector<unsigned char>& value);

private:
    int32_t _readPosition = 0;
};
