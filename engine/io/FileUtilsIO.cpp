/*
 * Reads whole files and zip entries into memory and passes writes on to WritableFolders. The
 * string, Data and raw-pointer readers all go through getContents, differing only in the buffer
 * they lend it, so scrambled content is undone in one place. Zip entries take their own path
 * through minizip and are returned as stored in the archive, with no unscrambling. Text to be
 * written is wrapped as Data, then handed to writeFileAtomically.
 */
#include "io/FileUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <minizip/unzip.h>

#include "base/Log.h"
#include "base/String.h"
#include "io/CompressedDataUtils.h"
#include "io/FileScrambler.h"
#include "io/WritableFolders.h"

namespace gx {

// The buffer is first touched once the file is open and measured, so NoFile and OpenError leave
// its old contents in place.
FileUtils::ReadStatus FileUtils::getContents(const std::string& filename, ResizableBuffer* buffer) {
    if (filename.empty()) {
        return ReadStatus::NoFile;
    }
    const std::string fullPath = fullPathForFilename(filename);
    // An empty path means the lookup found nothing, which is NoFile; a path that was found but
    // cannot be opened is OpenError.
    if (fullPath.empty()) {
        return ReadStatus::NoFile;
    }
    FILE* fp = std::fopen(getSuitableFOpen(fullPath).c_str(), "rb");
    if (fp == nullptr) {
        return ReadStatus::OpenError;
    }
    struct stat st;
    // Measuring the open descriptor rather than the path ties the size to the very file that is
    // read below.
    if (fstat(fileno(fp), &st) != 0 || st.st_size < 0) {
        std::fclose(fp);
        return ReadStatus::ReadError;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    buffer->resize(size);
    // A destination that could not grow must not be written past its old block.
    if (size > 0 && buffer->buffer() == nullptr) {
        std::fclose(fp);
        return ReadStatus::ReadError;
    }
    // An empty file may leave the buffer null, so fread is skipped; zero bytes read of zero wanted
    // still counts as success.
    const size_t readSize = size > 0 ? std::fread(buffer->buffer(), 1, size, fp) : 0;
    std::fclose(fp);
    // The buffer is cut to what arrived: if 60 of 100 bytes come in, it holds 60 and the status is
    // still ReadError.
    if (readSize < size) {
        buffer->resize(readSize);
        return ReadStatus::ReadError;
    }
    size_t contentSize = 0;
    // Decoding happens inside the buffer itself. When unscramble returns false the bytes stay as
    // read, at their full size.
    if (FileScrambler::unscramble(static_cast<unsigned char*>(buffer->buffer()), size, &contentSize)) {
        buffer->resize(contentSize);
    }
    return ReadStatus::Success;
}

std::string FileUtils::getStringFromFile(const std::string& filename) {
    std::string text;
    ResizableBufferAdapter<std::string> adapter(&text);
    // The status is dropped, so a missing file and an empty one both give empty text, and a short
    // read gives the part that arrived.
    getContents(filename, &adapter);
    return text;
}

Data FileUtils::getDataFromFile(const std::string& filename) {
    Data data;
    ResizableBufferAdapter<Data> adapter(&data);
    getContents(filename, &adapter);
    return data;
}

unsigned char* FileUtils::getFileData(const std::string& filename, const char* /*mode*/, ssize_t* size) {
    Data data;
    ResizableBufferAdapter<Data> adapter(&data);
    if (getContents(filename, &adapter) != ReadStatus::Success) {
        if (size != nullptr) {
            *size = 0;
        }
        return nullptr;
    }
    // Ownership of the block passes to the caller here, so it outlives the local Data.
    return data.takeBuffer(size);
}

// Returns a block from malloc that the caller must free, or null on failure. The entry name must
// match in letter case, as the 1 given to unzLocateFile asks.
unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                             ssize_t* size) {
    // Zeroed up front so that every failing return below leaves the size at 0.
    if (size != nullptr) {
        *size = 0;
    }
    if (zipFilePath.empty()) {
        return nullptr;
    }
    unzFile zip = unzOpen(getSuitableFOpen(zipFilePath).c_str());
    if (zip == nullptr) {
        return nullptr;
    }
    unsigned char* bytes = nullptr;
    char entryName[260];
    unz_file_info info;
    // The order matters: locating makes the entry current for the calls after it, and the declared
    // size is checked before anything is allocated from it.
    if (unzLocateFile(zip, filename.c_str(), 1) == UNZ_OK &&
        unzGetCurrentFileInfo(zip, &info, entryName, sizeof(entryName), nullptr, 0, nullptr, 0) == UNZ_OK &&
        CompressedDataUtils::isPlausibleInflatedSize(info.uncompressed_size, info.compressed_size) &&
        unzOpenCurrentFile(zip) == UNZ_OK) {
        const size_t expected = info.uncompressed_size;
        // An empty entry still gives a block, so null always means failure.
        bytes = static_cast<unsigned char*>(std::malloc(expected > 0 ? expected : 1));
        size_t total = 0;
        bool ok = bytes != nullptr;
        while (ok && total < expected) {
            // minizip takes an unsigned length but returns an int, so a request is capped at 1 GiB
            // to keep the count positive. An entry of 2.5 GiB needs at least three reads.
            const size_t chunk = std::min<size_t>(expected - total, 1u << 30);
            const int got = unzReadCurrentFile(zip, bytes + total, static_cast<unsigned>(chunk));
            // Zero means the entry ended before its declared size; without this exit the loop
            // would never finish.
            if (got <= 0) {
                ok = false;
                break;
            }
            total += static_cast<size_t>(got);
        }
        // Closing checks the CRC once the whole entry has been read.
        const int closed = unzCloseCurrentFile(zip);
        // A short read or a failed CRC discards the whole block, so a caller never receives
        // partial content.
        if (!ok || total != expected || closed != UNZ_OK) {
            std::free(bytes);
            bytes = nullptr;
        } else if (size != nullptr) {
            *size = static_cast<ssize_t>(expected);
        }
    }
    unzClose(zip);
    return bytes;
}

std::string FileUtils::getSuitableFOpen(const std::string& filenameUtf8) const {
    return filenameUtf8;
}

bool FileUtils::writeFileAtomically(const unsigned char* bytes, size_t size,
                                    const std::string& fullPath) const {
    // The empty test must come first, because back() on an empty string is undefined.
    if (fullPath.empty() || fullPath.back() == '/') {
        log("FileUtils: cannot write to a folder name: %s", fullPath.c_str());
        return false;
    }
    return WritableFolders::writeFile(fullPath, bytes, size, "write");
}

bool FileUtils::writeStringToFile(const std::string& dataStr, const std::string& fullPath) {
    // The text's bytes are lent to the Data, never copied, and taken back before it dies.
    Data data;
    // The const_cast only satisfies fastSet's parameter type; writeDataToFile receives the Data as
    // const.
    data.fastSet(reinterpret_cast<unsigned char*>(const_cast<char*>(dataStr.data())),
                 static_cast<ssize_t>(dataStr.size()));
    const bool ok = writeDataToFile(data, fullPath);
    data.takeBuffer(nullptr);
    return ok;
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) {
    return writeFileAtomically(data.getBytes(), static_cast<size_t>(data.getSize()),
                               getSuitableFOpen(fullPath));
}

ValueMap FileUtils::getValueMapFromFile(const std::string& /*filename*/) {
    return ValueMap();
}

ValueMap FileUtils::getValueMapFromData(const char* /*filedata*/, int /*filesize*/) {
    return ValueMap();
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& /*filename*/) {
    return ValueVector();
}

bool FileUtils::writeToFile(ValueMap& /*dict*/, const std::string& /*fullPath*/) {
    return false;
}

bool FileUtils::writeValueMapToFile(ValueMap& /*dict*/, const std::string& /*fullPath*/) {
    return false;
}

bool FileUtils::writeValueVectorToFile(const ValueVector& /*vecData*/, const std::string& /*fullPath*/) {
    return false;
}

void FileUtils::compactValueMap(ValueMap& /*valueMap*/) const {}

void FileUtils::compactValueVector(ValueVector& /*valueVector*/) const {}

__String* __String::createWithContentsOfFile(const std::string& filename) {
    // A file that cannot be read reaches create as empty text.
    return create(FileUtils::getInstance()->getStringFromFile(filename));
}

} // namespace gx
