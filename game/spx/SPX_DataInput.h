#pragma once

#include "game/spx/SPX_InputStream.h"

// Big-endian typed reads over another stream. A typed read missing any of its bytes throws
// IO_Exception(-1); the forwarded operations answer -1 while no stream is set.
class SPX_DataInput : public SPX_InputStream {
public:
    // False for a null stream.
    bool setInput(SPX_InputStream* input);

    int read() override;
    int readBytes(unsigned char* buffer, int length) override;
    int seek(int offset, int origin) override;
    int tell() override;
    int length() override;

    int readByte();
    int readShort();
    int readInt();

private:
    int next();

    SPX_InputStream* _input = nullptr;
};
