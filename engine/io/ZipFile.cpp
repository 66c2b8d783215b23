/*
 * Serves the entries of a zip archive, on disk or in memory, by name through minizip. Opening
 * walks the archive's directory once and records where each wanted entry is; getFileData() then
 * jumps there, inflates the entry and checks it. An archive in memory takes the same path, with
 * callbacks standing in for file access. When opening fails the handle stays null and the index
 * empty, and later calls answer with null or an empty string.
 */
#include "io/ZipFile.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <minizip/unzip.h>

#include "io/CompressedDataUtils.h"
#include "io/FileUtils.h"

namespace gx {

namespace {

// minizip reads an in-memory archive through these callbacks: every open gets its own
// cursor over the shared bytes.
struct MemoryCursor {
    // Borrowed from ZipFile::Archive, which has to outlive the cursor.
    const std::vector<unsigned char>* bytes;
    uint64_t position;
};

voidpf ZCALLBACK memoryOpen(voidpf opaque, const void* /*name*/, int mode) {
    // Anything but plain reading, such as creating or writing, is turned down.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) {
        return nullptr;
    }
    // Without memory the open fails with null, so no exception has to pass through minizip's C
    // code.
    return new (std::nothrow) MemoryCursor{static_cast<const std::vector<unsigned char>*>(opaque), 0};
}

uLong ZCALLBACK memoryRead(voidpf /*opaque*/, voidpf stream, void* buf, uLong size) {
    auto* cursor = static_cast<MemoryCursor*>(stream);
    const uint64_t total = cursor->bytes->size();
    // A seek may leave the position right at the end. Stopping here also keeps the subtraction
    // below from wrapping.
    if (cursor->position >= total || size == 0) {
        return 0;
    }
    const uint64_t count = std::min<uint64_t>(size, total - cursor->position);
    std::memcpy(buf, cursor->bytes->data() + cursor->position, static_cast<size_t>(count));
    cursor->position += count;
    return static_cast<uLong>(count);
}

uLong ZCALLBACK memoryWrite(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T ZCALLBACK memoryTell(voidpf /*opaque*/, voidpf stream) {
    return static_cast<MemoryCursor*>(stream)->position;
}

long ZCALLBACK memorySeek(voidpf /*opaque*/, voidpf stream, ZPOS64_T offset, int origin) {
    auto* cursor = static_cast<MemoryCursor*>(stream);
    const uint64_t total = cursor->bytes->size();
    uint64_t base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = cursor->position;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = total;
        break;
    default:
        return -1;
    }
    // Offsets are unsigned here; anything beyond the end is refused rather than wrapped.
    if (offset > total || base > total - offset) {
        return -1;
    }
    // In an archive of 100 bytes, offset 0 from the end lands on 100, while offset 1 from the end
    // has been refused. Testing the offset against total first keeps total - offset from wrapping.
    cursor->position = base + offset;
    return 0;
}

int ZCALLBACK memoryClose(voidpf /*opaque*/, voidpf stream) {
    delete static_cast<MemoryCursor*>(stream);
    return 0;
}

// There is no error state to report; a short read count or a failed seek tells minizip enough.
int ZCALLBACK memoryError(voidpf, voidpf) {
    return 0;
}

struct IndexEntry {
    // minizip's own bookmark in the archive's directory, which lets getFileData() return to the
    // entry without a search by name.
    unz64_file_pos position;
    uint64_t uncompressedSize;
    uint64_t compressedSize;
};

} // namespace

struct ZipFile::Archive {
    unzFile zip = nullptr;
    std::unordered_map<std::string, IndexEntry> index;
    std::vector<unsigned char> memory; // the archive's bytes when it lives in memory

    // This body runs before the members are destroyed, so the archive is closed while the bytes
    // and callbacks' cursor are still there.
    ~Archive() {
        if (zip != nullptr) {
            unzClose(zip);
        }
    }
};

ZipFile::ZipFile() : _archive(new Archive) {}

ZipFile::ZipFile(const std::string& zipFile, const std::string& filter) : _archive(new Archive) {
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string path = fileUtils != nullptr ? fileUtils->getSuitableFOpen(zipFile) : zipFile;
    _archive->zip = unzOpen64(path.c_str());
    buildIndex(filter);
}

std::unique_ptr<ZipFile> ZipFile::createWithBuffer(const void* buffer, size_t size,
                                                   const std::string& filter) {
    // The default constructor is private, so std::make_unique could not call it.
    std::unique_ptr<ZipFile> zip(new ZipFile());
    // A null or empty buffer still yields an object, one with no archive and no entries.
    if (buffer != nullptr && size > 0) {
        const auto* bytes = static_cast<const unsigned char*>(buffer);
        zip->_archive->memory.assign(bytes, bytes + size);
        zlib_filefunc64_def functions{};
        functions.zopen64_file = memoryOpen;
        functions.zread_file = memoryRead;
        functions.zwrite_file = memoryWrite;
        functions.ztell64_file = memoryTell;
        functions.zseek64_file = memorySeek;
        functions.zclose_file = memoryClose;
        functions.zerror_file = memoryError;
        // minizip keeps this address and every cursor reads through it, so the vector must stay in
        // place and unchanged while the archive is open.
        functions.opaque = &zip->_archive->memory;
        // The name is only a label; memoryOpen() ignores it.
        zip->_archive->zip = unzOpen2_64("memory", &functions);
    }
    zip->buildIndex(filter);
    return zip;
}

ZipFile::~ZipFile() = default;

void ZipFile::buildIndex(const std::string& filter) {
    _archive->index.clear();
    unzFile zip = _archive->zip;
    if (zip == nullptr) {
        return;
    }
    // An entry whose details cannot be read is left out of the index, and the walk goes on with
    // the next.
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        char name[256] = {};
        unz_file_info64 info;
        // One byte short of the buffer: minizip leaves a name that fills it unterminated.
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
            continue;
        }
        IndexEntry entry;
        if (unzGetFilePos64(zip, &entry.position) != UNZ_OK) {
            continue;
        }
        entry.uncompressedSize = info.uncompressed_size;
        entry.compressedSize = info.compressed_size;
        const std::string entryName(name);
        if (filter.empty() || entryName.compare(0, filter.size(), filter) == 0) {
            // The first of two equal names wins, as a reader from the start would find it.
            _archive->index.emplace(entryName, entry);
        }
    }
}

unsigned char* ZipFile::getFileData(const std::string& fileName, ssize_t* size) {
    if (size != nullptr) {
        *size = 0;
    }
    unzFile zip = _archive->zip;
    if (zip == nullptr || fileName.empty()) {
        return nullptr;
    }
    auto it = _archive->index.find(fileName);
    if (it == _archive->index.end()) {
        return nullptr;
    }
    IndexEntry& entry = it->second;
    const uint64_t expected = entry.uncompressedSize;
    // The block is made at the declared size, so the declaration must be believable first.
    if (!CompressedDataUtils::isPlausibleInflatedSize(expected, entry.compressedSize) ||
        unzGoToFilePos64(zip, &entry.position) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) {
        // No entry is open on any of these failures, so there is nothing to close.
        return nullptr;
    }
    // An empty entry still gives a block, so null always means failure.
    auto* bytes = static_cast<unsigned char*>(std::malloc(expected > 0 ? static_cast<size_t>(expected) : 1));
    uint64_t total = 0;
    bool ok = bytes != nullptr;
    while (ok && total < expected) {
        // unzReadCurrentFile returns its count as an int, so one read asks for at most 1 GiB,
        // which fits.
        const unsigned chunk = static_cast<unsigned>(std::min<uint64_t>(expected - total, 1u << 30));
        const int got = unzReadCurrentFile(zip, bytes + total, chunk);
        // Zero counts as a failure too: the data ended before the declared size was reached.
        if (got <= 0) {
            ok = false;
        } else {
            total += static_cast<uint64_t>(got);
        }
    }
    // Closing compares the checksum once the whole entry has been read.
    const int closed = unzCloseCurrentFile(zip);
    if (!ok || closed != UNZ_OK) {
        std::free(bytes);
        return nullptr;
    }
    if (size != nullptr) {
        *size = static_cast<ssize_t>(expected);
    }
    return bytes;
}

namespace {

// The buffer starts zeroed and its last byte is never offered to minizip, so a name of 1024 bytes
// or more is still terminated.
std::string currentName(unzFile zip) {
    char name[1025] = {};
    if (unzGetCurrentFileInfo64(zip, nullptr, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return std::string();
    }
    return std::string(name);
}

} // namespace

std::string ZipFile::getFirstFilename() {
    unzFile zip = _archive->zip;
    if (zip == nullptr || unzGoToFirstFile(zip) != UNZ_OK) {
        return std::string();
    }
    return currentName(zip);
}

// Moves on from whatever entry is current. Start with getFirstFilename(), since buildIndex() has
// already walked to the end; a getFileData() in between makes the walk continue from the entry it
// read.
std::string ZipFile::getNextFilename() {
    unzFile zip = _archive->zip;
    if (zip == nullptr || unzGoToNextFile(zip) != UNZ_OK) {
        return std::string();
    }
    return currentName(zip);
}

} // namespace gx
