#include "sdk/core/AccountServer.h"

#include "host/storage/Settings.h"

#include <cctype>

namespace sdk {

std::string AccountServer::baseURL() {
    const std::string value = host::Settings::standard().getString(kBaseURLSetting);
    return value.empty() ? std::string(kDefaultBaseURL) : value;
}

std::string AccountServer::caFile() {
    return host::Settings::standard().getString(kCAFileSetting);
}

std::string AccountServer::origin() {
    const std::string base = baseURL();
    const size_t scheme = base.find("://");
    if (scheme == std::string::npos)
        return base;
    const size_t slash = base.find('/', scheme + 3);
    return slash == std::string::npos ? base : base.substr(0, slash);
}

bool AccountServer::mayContact(const std::string& url, std::string* reason) {
    if (url.compare(0, 8, "https://") == 0)
        return true;
    if (url.compare(0, 7, "http://") == 0) {
        if (host::Settings::standard().getBool(kAllowPlainHttpSetting))
            return true;
        if (reason)
            *reason = "plain http refused (set PyxServerAllowPlainHttp for a server without TLS)";
        return false;
    }
    if (reason)
        *reason = "not a web address";
    return false;
}

namespace {

// The host of an absolute URL, lower-cased, without user information or port.
std::string hostOf(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return std::string();
    const size_t start = scheme + 3;
    const size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);
    const size_t portColon =
        authority.compare(0, 1, "[") == 0 ? authority.find(':', authority.find(']')) : authority.find(':');
    if (portColon != std::string::npos)
        authority.erase(portColon);
    for (char& c : authority)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return authority;
}

} // namespace

bool AccountServer::mayRedirect(const std::string& from, const std::string& to, std::string* reason) {
    if (!mayContact(to, reason))
        return false;
    const std::string host = hostOf(to);
    if (host.empty() || host != hostOf(from)) {
        if (reason)
            *reason = "another host";
        return false;
    }
    return true;
}

std::string AccountServer::pathForLog(const std::string& url) {
    return url.substr(0, url.find('?'));
}

} // namespace sdk
