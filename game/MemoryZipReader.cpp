/*
 * Feeds minizip from a memory block through a set of stream callbacks, then unpacks the archive's
 * first entry into a Bytesbuffer. The callbacks share one Stream, a member of the reader, whose
 * position they move; the block itself stays with the caller and is neither copied nor freed. open
 * has to succeed before readFirstEntry can, and the same block must last until close.
 */
#include "game/MemoryZipReader.h"

#include <cstring>

#include <minizip/unzip.h>

#include "base/Log.h"
#include "io/CompressedDataUtils.h"
#include "game/Bytesbuffer.h"

namespace {

using Stream = MemoryZipReader::Stream;

// No file is opened: the opaque pointer is the Stream, and returning it makes it the handle the
// other callbacks receive.
voidpf openStream(voidpf opaque, const void* /*filename*/, int /*mode*/) {
    static_cast<Stream*>(opaque)->position = 0;
    return opaque;
}

uLong readStream(voidpf /*opaque*/, voidpf stream, void* buffer, uLong size) {
    Stream* s = static_cast<Stream*>(stream);
    if (s->position >= s->size)
        return 0;
    const uint64_t left = s->size - s->position;
    // With 10 bytes in all and the position at 8, a request for 4 copies 2 and the next one
    // returns 0.
    const uLong count = static_cast<uLong>(size < left ? size : left);
    std::memcpy(buffer, s->data + s->position, count);
    s->position += count;
    return count;
}

uLong writeStream(voidpf, voidpf, const void*, uLong) {
    return static_cast<uLong>(-1);
}

ZPOS64_T tellStream(voidpf /*opaque*/, voidpf stream) {
    return static_cast<Stream*>(stream)->position;
}

// Offsets before the start or past the end land on the nearest edge.
long seekStream(voidpf /*opaque*/, voidpf stream, ZPOS64_T offset, int origin) {
    Stream* s = static_cast<Stream*>(stream);
    // The offset arrives unsigned, so the cast brings back a negative step: from position 3, a
    // step of -5 gives -2 and lands on 0.
    const int64_t signedOffset = static_cast<int64_t>(offset);
    int64_t target = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        target = signedOffset;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        target = static_cast<int64_t>(s->position) + signedOffset;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        target = static_cast<int64_t>(s->size) + signedOffset;
        break;
    default:
        return -1;
    }
    if (target < 0)
        target = 0;
    if (static_cast<uint64_t>(target) > s->size)
        target = static_cast<int64_t>(s->size);
    s->position = static_cast<uint64_t>(target);
    return 0;
}

int closeStream(voidpf /*opaque*/, voidpf stream) {
    static_cast<Stream*>(stream)->position = 0;
    return 0;
}

int errorStream(voidpf, voidpf) {
    return 0;
}

} // namespace

MemoryZipReader::~MemoryZipReader() {
    close();
}

bool MemoryZipReader::open(const unsigned char* buffer, size_t length) {
    // An earlier handle still works on _stream, so it has to be closed before that is refilled.
    close();
    if (buffer == nullptr || length == 0)
        return false;
    _stream.data = buffer;
    _stream.size = length;
    _stream.position = 0;

    zlib_filefunc64_def functions = {};
    functions.zopen64_file = openStream;
    functions.zread_file = readStream;
    functions.zwrite_file = writeStream;
    functions.ztell64_file = tellStream;
    functions.zseek64_file = seekStream;
    functions.zclose_file = closeStream;
    functions.zerror_file = errorStream;
    functions.opaque = &_stream;

    // minizip hands its path argument on to openStream, which ignores it, and copies the function
    // table, so the local one may go.
    unzFile handle = unzOpen2_64(buffer, &functions);
    if (handle == nullptr)
        return false;
    unz_global_info64 info;
    if (unzGetGlobalInfo64(handle, &info) != UNZ_OK) {
        // The handle is not stored yet, so close() would miss it.
        unzClose(handle);
        return false;
    }
    _readerHandle = handle;
    return true;
}

bool MemoryZipReader::readFirstEntry(Bytesbuffer& target) {
    if (_readerHandle == nullptr)
        return false;
    unzFile handle = static_cast<unzFile>(_readerHandle);
    if (unzGoToFirstFile(handle) != UNZ_OK)
        return false;
    const int opened = _password.empty() ? unzOpenCurrentFile(handle)
                                         : unzOpenCurrentFilePassword(handle, _password.c_str());
    unz_file_info64 info;
    if (opened != UNZ_OK ||
        unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        unzCloseCurrentFile(handle);
        return false;
    }
    // The entry is inflated whole into memory: within the engine's inflate limit, declared
    // and read alike.
    const size_t limit = gx::CompressedDataUtils::getInflateLimit();
    if (info.uncompressed_size > limit) {
        gx::logToSystem("zip: the first entry declares %llu bytes, past the limit of %zu; refused",
                        static_cast<unsigned long long>(info.uncompressed_size), limit);
        unzCloseCurrentFile(handle);
        return false;
    }
    unsigned char chunk[4096];
    size_t total = 0;
    int read = 0;
    while ((read = unzReadCurrentFile(handle, chunk, sizeof(chunk))) > 0) {
        // Subtracting keeps the sum from overflowing, and total never exceeds limit: with a limit
        // of 10000 and 8192 read, another 4096 is refused because only 1808 remain.
        if (static_cast<size_t>(read) > limit - total) {
            gx::logToSystem("zip: the first entry inflates past the limit of %zu bytes; refused", limit);
            unzCloseCurrentFile(handle);
            return false;
        }
        total += static_cast<size_t>(read);
        // Bytes go out chunk by chunk, so after a false return the target can hold part of the
        // entry.
        target.append(chunk, read);
    }
    unzCloseCurrentFile(handle);
    // A damaged entry is refused rather than served in part.
    return read == 0;
}

void MemoryZipReader::close() {
    if (_readerHandle != nullptr) {
        unzClose(static_cast<unzFile>(_readerHandle));
        _readerHandle = nullptr;
    }
}
