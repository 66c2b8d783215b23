#pragma once

#include <memory>
#include <string>

#include <sys/types.h>

namespace gx {

// A zip archive kept open from construction to destruction, with an index of the
// entries whose names begin with a filter (all entries when the filter is empty).
class ZipFile {
public:
    // Opens the archive at a path the file layer gives (not resolved through search paths).
    explicit ZipFile(const std::string& zipFile, const std::string& filter = std::string());
    // An archive held in memory; the bytes are copied, so the caller's buffer may go.
    static std::unique_ptr<ZipFile> createWithBuffer(const void* buffer, size_t size,
                                                     const std::string& filter = std::string());
    virtual ~ZipFile();

    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    // A malloc'd copy of an indexed entry, freed by the caller; null (and *size 0) when
    // the entry is not indexed or cannot be read whole with a matching checksum.
    unsigned char* getFileData(const std::string& fileName, ssize_t* size);

    // Walk over all entries, indexed or not; it shares the archive's current entry with
    // getFileData. The empty string at the end or on failure.
    std::string getFirstFilename();
    std::string getNextFilename();

private:
    ZipFile();
    void buildIndex(const std::string& filter);

    struct Archive;
    std::unique_ptr<Archive> _archive;
};

} // namespace gx
