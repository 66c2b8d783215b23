#include "network/ResumeHeader.h"

#include <strings.h>

namespace gx {
namespace network {

namespace {

std::string trimmedValue(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return "";
    return text.substr(begin, text.find_last_not_of(" \t") + 1 - begin);
}

// The field's line from the first place the text holds `start`, up to its line break;
// empty when there is none or no line break follows.
std::string lineFrom(const std::string& text, const std::string& start) {
    const size_t at = text.find(start);
    if (at == std::string::npos)
        return "";
    const size_t end = text.find_first_of("\r\n", at);
    return end == std::string::npos ? "" : text.substr(at, end - at);
}

} // namespace

ResumeHeader ResumeHeader::scan(const std::string& header) {
    // The last answer starts at its status line.
    size_t last = 0;
    for (size_t at = header.find("HTTP/"); at != std::string::npos; at = header.find("HTTP/", at + 1)) {
        if (at == 0 || header[at - 1] == '\n')
            last = at;
    }
    const std::string answer = header.substr(last);

    ResumeHeader result;
    size_t lineStart = 0;
    while (lineStart < answer.size()) {
        size_t lineEnd = answer.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = answer.size();
        std::string line = answer.substr(lineStart, lineEnd - lineStart);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t colon = line.find(':');
        if (colon != std::string::npos && strcasecmp(line.substr(0, colon).c_str(), "Accept-Ranges") == 0 &&
            strcasecmp(trimmedValue(line.substr(colon + 1)).c_str(), "bytes") == 0)
            result.acceptRanges = true;
        lineStart = lineEnd + 1;
    }

    result.tag = answer.find("ETag: \"") != std::string::npos ? lineFrom(answer, "ETag: \"")
                                                              : lineFrom(answer, "Last-Modified: ");
    return result;
}

} // namespace network
} // namespace gx
