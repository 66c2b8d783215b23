#pragma once

#include <string>
#include <utility>
#include <vector>

namespace gx {
namespace network {

// Collects the header lines of an HTTP answer as they arrive from the server. A status
// line starts a new answer and drops the fields of the one before, so after redirects
// and interim answers only the final answer's fields remain. Bytes come from the
// network: anything that is not a status line or a well-formed field is ignored.
class HttpResponseHeaders {
public:
    // One line, with or without its CR LF.
    void addLine(const char* data, size_t size);

    // 0 until a status line was seen.
    long getStatusCode() const { return _statusCode; }
    // The server's reason phrase, possibly empty.
    const std::string& getReasonPhrase() const { return _reasonPhrase; }
    // Fields in arrival order, names as sent; a repeated name (any letter case) has its
    // values joined by ", " under the first spelling.
    const std::vector<std::pair<std::string, std::string>>& getFields() const { return _fields; }

    // "HTTP/1.1 <code> <status text>" and one "Name: value" line per field, joined by
    // line feeds, with no line feed at the end.
    std::string text(long code, const std::string& statusText) const;

    // The standard text for a status code, or the reason phrase given when the code has none.
    static std::string statusText(long code, const std::string& reasonPhrase);

private:
    void addStatusLine(const std::string& line);
    void addField(const std::string& line);

    long _statusCode = 0;
    std::string _reasonPhrase;
    std::vector<std::pair<std::string, std::string>> _fields;
};

} // namespace network
} // namespace gx
