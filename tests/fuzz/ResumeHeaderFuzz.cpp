// The header text a server answers a download's header request with.

#include "network/ResumeHeader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string header(reinterpret_cast<const char*>(data), size);
    const gx::network::ResumeHeader scanned = gx::network::ResumeHeader::scan(header);
    // The tag is one whole line of the text, without its break.
    if (!scanned.tag.empty() && (header.find(scanned.tag) == std::string::npos ||
                                 scanned.tag.find_first_of("\r\n") != std::string::npos))
        std::abort();
    if (!scanned.tag.empty() && scanned.tag.compare(0, 7, "ETag: \"") != 0 &&
        scanned.tag.compare(0, 15, "Last-Modified: ") != 0)
        std::abort();
    return 0;
}
