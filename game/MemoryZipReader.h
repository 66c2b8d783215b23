#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Bytesbuffer;

// Reads a zip archive held in memory through minizip. Each reader keeps its own read
// position, and every seek is clamped to the buffer, so no read leaves it.
class MemoryZipReader {
public:
    MemoryZipReader() = default;
    ~MemoryZipReader();
    MemoryZipReader(const MemoryZipReader&) = delete;
    MemoryZipReader& operator=(const MemoryZipReader&) = delete;

    // The buffer must outlive the reader's use of it.
    bool open(const unsigned char* buffer, size_t length);
    // Appends the first entry's bytes, whatever its name, to the buffer.
    bool readFirstEntry(Bytesbuffer& target);
    void close();

    // The stream state minizip's callbacks work on.
    struct Stream {
        const unsigned char* data = nullptr;
        uint64_t size = 0;
        uint64_t position = 0;
    };

private:
    void* _readerHandle = nullptr;
    std::string _password;
    Stream _stream;
};
