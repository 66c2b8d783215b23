// A zip archive in memory: every entry listed and read whole.

#include "io/CompressedDataUtils.h"
#include "io/ZipFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

// Set once, before the first input: 16 << 20 is 16 MiB, the bound each entry's length is checked
// against below.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gx::CompressedDataUtils::setInflateLimit(size_t(16) << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto zip = gx::ZipFile::createWithBuffer(data, size);
    int entries = 0;
    // An empty name ends the walk, and at most 64 entries are read per input.
    for (std::string name = zip->getFirstFilename(); !name.empty() && entries < 64;
         name = zip->getNextFilename(), ++entries) {
        ssize_t length = 0;
        unsigned char* bytes = zip->getFileData(name, &length);
        if (bytes != nullptr && size_t(length) > gx::CompressedDataUtils::getInflateLimit())
            std::abort();
        // The caller owns the buffer; free accepts the null of an unread entry.
        std::free(bytes);
    }
    return 0;
}
