#pragma once

#include <curl/curl.h>

#include <string>

namespace host {

// The libcurl set-up that every transfer of the program shares.
class CurlSetup {
public:
    // curl_global_init, once per process, before the first handle.
    static void initOnce();
    // Only web addresses, for the first request and every redirect: a URL from a script
    // must not reach files or other protocols.
    static void webProtocolsOnly(CURL* handle);
    // Peer and host name are always verified: against the system's trust store, and
    // against the CA file as well when one is given.
    static void verifiedTls(CURL* handle, const std::string& caFile);
};

} // namespace host
