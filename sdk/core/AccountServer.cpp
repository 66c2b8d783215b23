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

// Where an absolute URL leads: its scheme, its host lower-cased without user information, and
// its port, the scheme's own when none is written (80 for http, 443 for https).
struct Endpoint {
    std::string scheme;
    std::string host;
    long port = 0;
};

bool endpointOf(const std::string& url, Endpoint& out) {
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos)
        return false;
    out.scheme = url.substr(0, schemeEnd);
    for (char& c : out.scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t start = schemeEnd + 3;
    const size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);
    const size_t portColon =
        authority.compare(0, 1, "[") == 0 ? authority.find(':', authority.find(']')) : authority.find(':');
    std::string port;
    if (portColon != std::string::npos) {
        port = authority.substr(portColon + 1);
        authority.erase(portColon);
    }
    for (char& c : authority)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out.host = authority;
    if (port.empty()) {
        out.port = out.scheme == "https" ? 443 : out.scheme == "http" ? 80 : 0;
        return !out.host.empty() && out.port != 0;
    }
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out.port = std::stol(port);
    return !out.host.empty() && out.port > 0 && out.port <= 65535;
}

} // namespace

bool AccountServer::mayRedirect(const std::string& from, const std::string& to, bool carriesBody,
                                std::string* reason) {
    if (!mayContact(to, reason))
        return false;
    Endpoint source;
    Endpoint target;
    if (!endpointOf(from, source) || !endpointOf(to, target) || target.host != source.host) {
        if (reason)
            *reason = "another host";
        return false;
    }
    // Another port on the same host is another service.
    if (target.port != source.port) {
        if (reason)
            *reason = "another port";
        return false;
    }
    // What went out under TLS never goes on in the clear, whatever the plain-http setting.
    if (carriesBody && source.scheme == "https" && target.scheme != "https") {
        if (reason)
            *reason = "the body would leave TLS";
        return false;
    }
    return true;
}

std::string AccountServer::pathForLog(const std::string& url) {
    return url.substr(0, url.find('?'));
}

} // namespace sdk
