/*
 * Turns raw header lines into a status code, a reason phrase and an ordered list of fields, and
 * renders the fields back as text. Lines come in one at a time, lose their line end and go by
 * their first characters to the status parser, to the folding branch or to the field parser. The
 * result builds up across calls, so the lines have to be added in the order they arrived.
 */
#include "network/HttpResponseHeaders.h"

#include <strings.h>

namespace gx {
namespace network {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    // A text of blanks only brings begin up to end, and the result is empty.
    return text.substr(begin, end - begin);
}

// Field names are tokens; anything else marks a line we do not understand.
bool isToken(const std::string& name) {
    if (name.empty())
        return false;
    // Read as unsigned char, bytes from 128 up are refused by the upper limit whether or not plain
    // char is signed.
    for (unsigned char c : name) {
        if (c <= 32 || c >= 127 || c == '(' || c == ')' || c == ',' || c == '/' || c == ':' || c == ';' ||
            c == '<' || c == '=' || c == '>' || c == '?' || c == '@' || c == '[' || c == '\\' || c == ']' ||
            c == '{' || c == '}' || c == '"')
            return false;
    }
    return true;
}

} // namespace

void HttpResponseHeaders::addLine(const char* data, size_t size) {
    if (data == nullptr)
        return;
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.empty())
        return;
    // compare stops at the end of a short line, so one of fewer than five characters simply does
    // not match.
    if (line.compare(0, 5, "HTTP/") == 0) {
        addStatusLine(line);
    } else if (isBlank(line[0])) {
        // An obsolete folded continuation of the previous field.
        if (!_fields.empty()) {
            const std::string more = trimmed(line);
            if (!more.empty())
                _fields.back().second += (_fields.back().second.empty() ? "" : " ") + more;
        }
    } else {
        addField(line);
    }
}

void HttpResponseHeaders::addStatusLine(const std::string& line) {
    // "HTTP/<version> <three digits>[ <reason>]"
    const size_t space = line.find(' ');
    // Three characters must follow the space: in "HTTP/1.1 200" the space is at 8 and the size is
    // 12, which just passes.
    if (space == std::string::npos || line.size() < space + 4)
        return;
    long code = 0;
    for (size_t i = space + 1; i < space + 4; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return;
        code = code * 10 + (line[i] - '0');
    }
    // Only a space may follow the third digit, so "HTTP/1.1 2000" is ignored.
    if (line.size() > space + 4 && line[space + 4] != ' ')
        return;
    // Nothing is stored before the whole line has passed, so a malformed status line leaves the
    // previous answer and its fields in place.
    _statusCode = code;
    _reasonPhrase = line.size() > space + 5 ? trimmed(line.substr(space + 5)) : std::string();
    _fields.clear();
}

void HttpResponseHeaders::addField(const std::string& line) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return;
    const std::string name = line.substr(0, colon);
    // The name is not trimmed first, so a blank before the colon makes the line fail here.
    if (!isToken(name))
        return;
    const std::string value = trimmed(line.substr(colon + 1));
    for (auto& field : _fields) {
        if (strcasecmp(field.first.c_str(), name.c_str()) == 0) {
            // After "Vary: a", a line "vary: b" leaves the one field "Vary" with the value "a, b".
            field.second += ", " + value;
            return;
        }
    }
    _fields.emplace_back(name, value);
}

std::string HttpResponseHeaders::text(long code, const std::string& statusText) const {
    // The version is fixed text, whatever version the server's status line carried.
    std::string result = "HTTP/1.1 " + std::to_string(code) + " " + statusText;
    for (const auto& field : _fields)
        result += "\n" + field.first + ": " + field.second;
    return result;
}

std::string HttpResponseHeaders::statusText(long code, const std::string& reasonPhrase) {
    static const struct {
        long code;
        const char* text;
    } kTexts[] = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non-Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Content Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {422, "Unprocessable Content"},
        {426, "Upgrade Required"},
        {429, "Too Many Requests"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
    };
    // The table wins over the server's wording: 404 gives "Not Found" even if another phrase was
    // sent, while 299 is not listed and returns the given phrase.
    for (const auto& entry : kTexts) {
        if (entry.code == code)
            return entry.text;
    }
    return reasonPhrase;
}

} // namespace network
} // namespace gx
