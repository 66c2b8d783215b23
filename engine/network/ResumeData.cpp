/*
 * Writes resume data as a short text header followed by the raw content, and reads it back
 * strictly. The header is a magic line, four lines of a name and a value, and an empty line. The
 * reader walks them with one shared offset, so both sides must keep the same field order. The
 * content comes last and unescaped, and its stored length has to equal what remains, so a cut-off
 * text is refused.
 */
#include "network/ResumeData.h"

#include <cstdlib>
#include <utility>

namespace gx {
namespace network {

namespace {

const char kMagic[] = "VOSTEL-RESUME 1";

// The next line of `text` from `at` that starts with `name` and a space; its value.
bool field(const std::string& text, size_t& at, const std::string& name, std::string* value) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos || text.compare(at, name.size() + 1, name + " ") != 0)
        return false;
    *value = text.substr(at + name.size() + 1, end - at - name.size() - 1);
    // The offset moves only past a line that matched, and then stands at the start of the next
    // one.
    at = end + 1;
    return value->find('\r') == std::string::npos;
}

// A count as serialize writes it: decimal without leading zeros, or -1 for "unknown".
bool number(const std::string& text, int64_t* value) {
    if (text == "-1") {
        *value = -1;
        return true;
    }
    // Eighteen digits always fit in int64_t, so the conversion cannot overflow.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos ||
        (text[0] == '0' && text.size() > 1))
        return false;
    *value = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

} // namespace

std::string ResumeData::serialize() const {
    std::string text = std::string(kMagic) + "\n";
    text += "url " + url + "\n";
    text += "validator " + validator + "\n";
    text += "expected " + std::to_string(totalBytesExpected) + "\n";
    text += "length " + std::to_string(bytes.size()) + "\n\n";
    return text + bytes;
}

bool ResumeData::parse(const std::string& text, ResumeData* out) {
    size_t at = text.find('\n');
    if (at == std::string::npos || text.compare(0, at, kMagic) != 0)
        return false;
    ++at;
    // Filled apart from the caller's object, which is written only after the last check.
    ResumeData read;
    std::string expected;
    std::string length;
    if (!field(text, at, "url", &read.url) || !field(text, at, "validator", &read.validator) ||
        !field(text, at, "expected", &expected) || !field(text, at, "length", &length))
        return false;
    int64_t count = 0;
    if (read.url.empty() || read.validator.empty() || !number(expected, &read.totalBytesExpected) ||
        !number(length, &count) || count < 0)
        return false;
    // The offset stands on the empty line's feed here, so 5 bytes of content need text.size() - at
    // - 1 to be 5.
    if (at >= text.size() || text[at] != '\n' || text.size() - at - 1 != uint64_t(count))
        return false;
    if (read.totalBytesExpected >= 0 && count > read.totalBytesExpected)
        return false;
    read.bytes = text.substr(at + 1);
    *out = std::move(read);
    return true;
}

} // namespace network
} // namespace gx
