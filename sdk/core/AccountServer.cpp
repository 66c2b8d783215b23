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

namespace {

// Whether `url` starts with `scheme` and "://", the scheme in any case.
bool hasScheme(const std::string& url, const std::string& scheme) {
    if (url.size() < scheme.size() + 3 || url.compare(scheme.size(), 3, "://") != 0)
        return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
            return false;
    return true;
}

} // namespace

bool AccountServer::mayContact(const std::string& url, std::string* reason) {
    if (hasScheme(url, "https"))
        return true;
    if (hasScheme(url, "http")) {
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

// Where an absolute URL leads: its scheme, its host lower-cased without user information or the
// root's trailing dot, and its port, the scheme's own when none is written (80 for http, 443
// for https).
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
    // "acct.example." names the same host as "acct.example"; a second dot makes another name.
    if (authority.size() > 1 && authority.back() == '.')
        authority.pop_back();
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
    // Another port on the same host is another service, except the move from http's own port to
    // https's own, which is how a server that took up TLS sends its clients on.
    const bool upToTls =
        source.scheme == "http" && source.port == 80 && target.scheme == "https" && target.port == 443;
    if (target.port != source.port && !upToTls) {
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
