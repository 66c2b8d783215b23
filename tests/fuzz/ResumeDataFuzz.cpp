// The resume-data file a stopped platform download left on disk, read back.

#include "network/ResumeData.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    gx::network::ResumeData read;
    if (!gx::network::ResumeData::parse(text, &read))
        return 0;
    // What was read is whole: it writes back to the very same text.
    if (read.serialize() != text || read.url.empty() || read.validator.empty())
        std::abort();
    if (read.totalBytesExpected >= 0 && int64_t(read.bytes.size()) > read.totalBytesExpected)
        std::abort();
    return 0;
}
