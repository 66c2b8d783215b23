#pragma once

#include <string>

namespace gx {
namespace network {

// What the header request of a download tells about resuming it.
struct ResumeHeader {
    // The server takes byte ranges ("Accept-Ranges: bytes").
    bool acceptRanges = false;
    // The whole line of the entity tag ("ETag: \"...\""), else of "Last-Modified: ",
    // without its line break; empty when neither is there.
    std::string tag;

    // `header` is the raw header text of the request, redirects included; only the last
    // answer counts, since it describes the file the content request will fetch.
    static ResumeHeader scan(const std::string& header);
};

} // namespace network
} // namespace gx
