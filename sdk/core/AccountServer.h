#pragma once

#include <string>

namespace sdk {

// Where the account server is and how it is trusted, from the settings: the base URL
// ("PyxServerBaseURL", https by default), an extra CA file ("PyxServerCAFile") beside the
// system's trust store, and "PyxServerAllowPlainHttp" for a server without TLS. No
// setting turns verification off.
class AccountServer {
public:
    static constexpr const char* kBaseURLSetting = "PyxServerBaseURL";
    static constexpr const char* kCAFileSetting = "PyxServerCAFile";
    static constexpr const char* kAllowPlainHttpSetting = "PyxServerAllowPlainHttp";
    static constexpr const char* kDefaultBaseURL = "https://account.vostel.net/sdkapicoupon2/";

    static std::string baseURL();
    static std::string caFile();
    // The base URL's scheme and host ("https://host:port"), for a Referer.
    static std::string origin();
    // Whether a request may go to `url`: https, or http while plain http is allowed (the scheme
    // in any case). Writes the reason for a refusal.
    static bool mayContact(const std::string& url, std::string* reason = nullptr);
    // Whether a redirect from `from` may be followed to `to`: the target must be one a request
    // may go to (mayContact) on the same host and port (the scheme's own when none is written),
    // so that no hop leaves the account server, or go up from http on its own port to https on
    // its own; and a hop that carries a body (`carriesBody`) never goes from https to plain
    // http, whatever the plain-http setting. Writes the reason for a refusal.
    static bool mayRedirect(const std::string& from, const std::string& to, bool carriesBody,
                            std::string* reason = nullptr);
    // The URL without its query, for log lines.
    static std::string pathForLog(const std::string& url);
};

} // namespace sdk
