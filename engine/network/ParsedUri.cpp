/*
 * Splits a text into URI parts and then rebuilds the combined authority and path texts from them.
 * The text is cut at the colon after the scheme, then at the first "?" or "#", and what lies
 * between is read as authority and path or as a bare path. The authority has to be parsed before
 * the combined texts are built, because they read the user, host and port fields it stores. Fields
 * are filled along the way, so a failure at a later step clears the whole object.
 */
#include "network/ParsedUri.h"

#include <string>

// Scanned by hand rather than with std::regex: the library's backtracking matcher recurses
// once per character and overflows the stack on long outside input.

namespace gx {
namespace network {

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSchemeChar(char c) {
    return isAsciiLetter(c) || isDigit(c) || c == '+' || c == '.' || c == '-';
}

// A path or fragment runs to the end of the text but never across a line break.
bool hasLineBreak(const std::string& text, std::string::size_type from) {
    return text.find_first_of("\r\n", from) != std::string::npos;
}

// host [":" digits], the host either a bracketed literal or a run without "[" and ":".
bool splitHostAndPort(const std::string& text, std::string* host, std::string* digits) {
    std::string::size_type end;
    if (!text.empty() && text[0] == '[') {
        // Colons inside the brackets belong to the host: "[::1]:8080" gives the host "[::1]" and
        // the digits "8080".
        end = text.find(']');
        if (end == std::string::npos)
            return false;
        ++end;
    } else {
        end = text.find_first_of("[:");
        if (end == std::string::npos)
            end = text.size();
    }
    digits->clear();
    if (end < text.size()) {
        // Only a colon may follow the host, so "[::1]x" and "a[b" both fail.
        if (text[end] != ':')
            return false;
        for (std::string::size_type i = end + 1; i < text.size(); ++i)
            if (!isDigit(text[i]))
                return false;
        // A colon with nothing after it passes with empty digits, which parseAuthority turns into
        // port 0.
        digits->assign(text, end + 1, std::string::npos);
    }
    host->assign(text, 0, end);
    return true;
}

} // namespace

ParsedUri ParsedUri::parse(const std::string& text) {
    ParsedUri uri;
    if (!uri.parseText(text))
        uri.clear();
    return uri;
}

bool ParsedUri::parseText(const std::string& text) {
    if (text.empty())
        return false;
    const bool hasScheme = text.find("://") != std::string::npos;
    const std::string copy = hasScheme ? text : "abc://" + text;

    // scheme ":" rest, the scheme a letter then letters, digits, "+", "." or "-".
    if (!isAsciiLetter(copy[0]))
        return false;
    std::string::size_type colon = 1;
    while (colon < copy.size() && isSchemeChar(copy[colon]))
        ++colon;
    if (colon >= copy.size() || copy[colon] != ':')
        return false;

    const std::string::size_type restBegin = colon + 1;
    std::string::size_type restEnd = copy.find_first_of("?#", restBegin);
    if (restEnd == std::string::npos)
        restEnd = copy.size();
    const std::string rest = copy.substr(restBegin, restEnd - restBegin);
    std::string query;
    std::string fragment;
    std::string::size_type at = restEnd;
    // When "#" comes before any "?", the query stays empty and a later "?" is part of the
    // fragment. In "host?b=1#c" the query is "b=1" and the fragment "c".
    if (at < copy.size() && copy[at] == '?') {
        const std::string::size_type hash = copy.find('#', at + 1);
        query = copy.substr(at + 1, hash == std::string::npos ? std::string::npos : hash - at - 1);
        at = hash == std::string::npos ? copy.size() : hash;
    }
    if (at < copy.size()) {
        if (hasLineBreak(copy, at + 1))
            return false;
        fragment = copy.substr(at + 1);
    }

    if (hasScheme) {
        _scheme = copy.substr(0, colon);
        // Lowering comes before the comparison, so "HTTPS" counts as secure. Done by arithmetic on
        // ASCII, it does not depend on the locale.
        for (char& c : _scheme)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        _secure = _scheme == "https" || _scheme == "wss";
    }

    // "//" authority, then a path from the first "/".
    std::string::size_type slash = std::string::npos;
    // The search for the path starts after the leading "//". The slash found here is used again
    // below to cut the authority from the path.
    const bool authorityForm =
        rest.compare(0, 2, "//") == 0 &&
        ((slash = rest.find('/', 2)) == std::string::npos || !hasLineBreak(rest, slash));
    if (authorityForm) {
        const std::string authority =
            rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        if (!parseAuthority(authority))
            return false;
        _hasAuthority = true;
        _path = slash == std::string::npos ? std::string() : rest.substr(slash);
    } else {
        _hasAuthority = false;
        _path = rest;
    }
    _query = query;
    _fragment = fragment;
    _valid = true;

    _authority.clear();
    // The "@" is written back only when there is a user name or a password, so "@host" is rebuilt
    // as "host".
    if (!_username.empty() || !_password.empty()) {
        _authority = _username;
        if (!_password.empty())
            _authority += ":" + _password;
        _authority += "@";
    }
    _authority += _host;
    // Port 0 stands for no port, so "host:" is rebuilt as "host".
    if (_port != 0)
        _authority += ":" + std::to_string(_port);

    _pathWithQuery = _path;
    if (!_query.empty())
        _pathWithQuery += "?" + _query;
    if (!_fragment.empty())
        _pathWithQuery += "#" + _fragment;

    // A host that starts with "[" also ends with "]", as splitHostAndPort cuts it right after the
    // bracket: "[::1]" has 5 characters and gives the 3 of "::1".
    _hostName = !_host.empty() && _host[0] == '[' ? _host.substr(1, _host.size() - 2) : _host;
    return true;
}

bool ParsedUri::parseAuthority(const std::string& authority) {
    // [user [":" password] "@"] host [":" port]. User information ends at the first "@";
    // when what follows is no host and port, the whole text is tried as one.
    std::string host;
    std::string digits;
    const std::string::size_type at = authority.find('@');
    bool matched = false;
    if (at != std::string::npos && splitHostAndPort(authority.substr(at + 1), &host, &digits)) {
        const std::string userInfo = authority.substr(0, at);
        // Only the first colon separates, so the user information "u:a:b" has the password "a:b".
        // Without a colon all of it is the user name.
        const std::string::size_type colon = userInfo.find(':');
        _username = userInfo.substr(0, colon);
        _password = colon == std::string::npos ? std::string() : userInfo.substr(colon + 1);
        matched = true;
    } else if (splitHostAndPort(authority, &host, &digits)) {
        _username.clear();
        _password.clear();
        matched = true;
    }
    if (!matched)
        return false;

    unsigned long port = 0;
    for (char c : digits) {
        port = port * 10 + static_cast<unsigned long>(c - '0');
        // Testing after each digit stops a long run early: the value never passes 655359, so it
        // cannot overflow, and the cast below loses nothing.
        if (port > 65535)
            return false;
    }
    _port = static_cast<std::uint16_t>(port);
    _host = host;
    return true;
}

void ParsedUri::clear() {
    *this = ParsedUri();
}

} // namespace network
} // namespace gx
