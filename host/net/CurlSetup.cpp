#include "host/net/CurlSetup.h"

#include <mutex>

namespace host {

namespace {

// Where Debian keeps the system's CA certificates; an extra CA file replaces libcurl's
// default bundle, so the folder keeps the system's trust beside it.
const char kSystemCaPath[] = "/etc/ssl/certs";

} // namespace

void CurlSetup::initOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void CurlSetup::webProtocolsOnly(CURL* handle) {
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
}

void CurlSetup::verifiedTls(CURL* handle, const std::string& caFile) {
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(handle, CURLOPT_CAPATH, kSystemCaPath);
    }
}

} // namespace host
