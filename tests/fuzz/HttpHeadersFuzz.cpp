// The header lines of an HTTP answer as the server sends them: the input is cut at every
// line feed and each piece (with its line feed) reaches the reader as one line, as the
// transfer hands them over. The joined text must keep one field per line.

#include "network/HttpResponseHeaders.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gx::network::HttpResponseHeaders headers;
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && text[end] != '\n')
            ++end;
        headers.addLine(text + start, (end < size ? end + 1 : end) - start);
        start = end + 1;
    }
    const long code = headers.getStatusCode();
    if (code < 0 || code > 999)
        std::abort();
    const std::string joined =
        headers.text(code, gx::network::HttpResponseHeaders::statusText(code, headers.getReasonPhrase()));
    size_t lines = 1;
    for (char c : joined)
        lines += c == '\n';
    if (lines != headers.getFields().size() + 1)
        std::abort();
    return 0;
}
