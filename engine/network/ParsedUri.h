#pragma once

#include <cstdint>
#include <string>

namespace gx {
namespace network {

// A URI split into its parts, and the authority and request path a connection needs.
// The grammar: scheme ":" [ "//" authority ] path [ "?" query ] [ "#" fragment ], where a
// text without "://" is read as an authority and path with no scheme. Assigns no default
// ports; a port above 65535 makes the text invalid.
class ParsedUri {
public:
    // A failed parse gives a value with every flag false, port 0 and every text empty.
    static ParsedUri parse(const std::string& text);

    bool isValid() const { return _valid; }
    // The scheme is "https" or "wss".
    bool isSecure() const { return _secure; }
    // Lower case; empty when the text had no "://".
    const std::string& getScheme() const { return _scheme; }
    const std::string& getUserName() const { return _username; }
    const std::string& getPassword() const { return _password; }
    // As written: an IPv6 literal keeps its brackets.
    const std::string& getHost() const { return _host; }
    // The host without the brackets of an IPv6 literal.
    const std::string& getHostName() const { return _hostName; }
    bool hasAuthority() const { return _hasAuthority; }
    // 0 when the authority names none.
    std::uint16_t getPort() const { return _port; }
    // user[:password]@host[:port], rebuilt from the parts.
    const std::string& getAuthority() const { return _authority; }
    // The path, then "?query" and "#fragment" when they are not empty.
    const std::string& getPathWithQuery() const { return _pathWithQuery; }
    const std::string& getPath() const { return _path; }
    const std::string& getQuery() const { return _query; }
    const std::string& getFragment() const { return _fragment; }

private:
    bool parseText(const std::string& text);
    bool parseAuthority(const std::string& authority);
    void clear();

    bool _valid = false;
    bool _secure = false;
    std::string _scheme;
    std::string _username;
    std::string _password;
    std::string _host;
    std::string _hostName;
    bool _hasAuthority = false;
    std::uint16_t _port = 0;
    std::string _authority;
    std::string _pathWithQuery;
    std::string _path;
    std::string _query;
    std::string _fragment;
};

} // namespace network
} // namespace gx
