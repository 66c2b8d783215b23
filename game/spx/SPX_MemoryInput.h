#pragma once

#include "game/spx/SPX_InputStream.h"

// Reads a byte array it does not own.
class SPX_MemoryInput : public SPX_InputStream {
public:
    // False for a null pointer or a negative length; the position goes back to 0.
    bool setData(const unsigned char* data, int length);

    int read() override;
    int readBytes(unsigned char* buffer, int length) override;
    int seek(int offset, int origin) override;
    int tell() override { return _position; }
    int length() override { return _length; }

private:
    const unsigned char* _data = nullptr;
    int _length = 0;
    int _position = 0;
};
