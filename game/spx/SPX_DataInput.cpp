/*
 * Forwards raw stream calls to a borrowed input stream and assembles signed big-endian numbers
 * from its bytes. Each typed read goes through next, which turns a negative answer into an
 * exception, so no number is built from an end marker.
 */
#include "game/spx/SPX_DataInput.h"

#include <cstdint>

#include "game/spx/IO_Exception.h"

bool SPX_DataInput::setInput(SPX_InputStream* input) {
    if (input == nullptr)
        return false;
    _input = input;
    return true;
}

int SPX_DataInput::read() {
    return _input ? _input->read() : -1;
}

int SPX_DataInput::readBytes(unsigned char* buffer, int length) {
    return _input ? _input->readBytes(buffer, length) : -1;
}

int SPX_DataInput::seek(int offset, int origin) {
    return _input ? _input->seek(offset, origin) : -1;
}

int SPX_DataInput::tell() {
    return _input ? _input->tell() : -1;
}

int SPX_DataInput::length() {
    return _input ? _input->length() : -1;
}

int SPX_DataInput::next() {
    const int value = read();
    if (value < 0)
        throw IO_Exception(-1);
    return value;
}

int SPX_DataInput::readByte() {
    return static_cast<int8_t>(static_cast<uint8_t>(next()));
}

int SPX_DataInput::readShort() {
    const int high = next();
    const int low = next();
    // Bytes FF FE make 0xFFFE, which the signed cast turns into -2; high is read in its own
    // statement because the order matters.
    return static_cast<int16_t>(static_cast<uint16_t>((high << 8) | low));
}

int SPX_DataInput::readInt() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<uint32_t>(next());
    return static_cast<int32_t>(value);
}
