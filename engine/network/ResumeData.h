#pragma once

#include <cstdint>
#include <string>

namespace gx {
namespace network {

// What a stopped file download of the platform back end needs to go on later: the bytes
// it has, and what tells the server they are still the start of the same file. It is
// kept in the resume-data file beside the destination.
struct ResumeData {
    // The URL of the first request.
    std::string url;
    // The server's entity tag or last-modified date, as If-Range takes it.
    std::string validator;
    // The whole length, or -1 when the server gave none.
    int64_t totalBytesExpected = -1;
    // The content received so far.
    std::string bytes;

    std::string serialize() const;
    // False when the text is not complete resume data; `out` is then left as it was.
    static bool parse(const std::string& text, ResumeData* out);
};

} // namespace network
} // namespace gx
