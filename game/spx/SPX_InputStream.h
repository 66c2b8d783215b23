#pragma once

// A byte stream the SPX reader works on. peek, peekBytes and skip are built here once on top
// of the other operations.
class SPX_InputStream {
public:
    virtual ~SPX_InputStream() = default;

    // The next byte as 0..255, or -1 at the end of the data.
    virtual int read() = 0;
    // Copies up to length bytes; the number copied (0 at the end).
    virtual int readBytes(unsigned char* buffer, int length) = 0;
    virtual int peek();
    virtual int peekBytes(unsigned char* buffer, int length);
    // origin 0 = from the start, 1 = from the current position, 2 = from the end; the new
    // position, clamped to 0..length.
    virtual int seek(int offset, int origin) = 0;
    virtual int tell() = 0;
    virtual int length() = 0;
    virtual int skip(int count);
};
