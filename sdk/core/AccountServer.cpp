#include "sdk/core/AccountServer.h"

#include "host/storage/Settings.h"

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

std::string AccountServer::pathForLog(const std::string& url) {
    return url.substr(0, url.find('?'));
}

} // namespace sdk
