// A URL a script gives a WebSocket, split into its parts.

#include "network/ParsedUri.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const gx::network::ParsedUri uri = gx::network::ParsedUri::parse(text);
    if (!uri.isValid()) {
        // A refused text leaves nothing behind.
        if (!uri.getHost().empty() || !uri.getPath().empty() || uri.getPort() != 0 || uri.isSecure())
            std::abort();
        return 0;
    }
    // The parts come from the text (read with "abc://" in front when it names no scheme),
    // and the rebuilt texts from the parts.
    const std::string read = text.find("://") == std::string::npos ? "abc://" + text : text;
    const std::string& host = uri.getHost();
    if (read.find(host) == std::string::npos || read.find(uri.getPath()) == std::string::npos)
        std::abort();
    if (uri.getHostName().size() > host.size() || host.find(uri.getHostName()) == std::string::npos)
        std::abort();
    if (uri.hasAuthority() && uri.getAuthority().find(host) == std::string::npos)
        std::abort();
    if (uri.getPathWithQuery().compare(0, uri.getPath().size(), uri.getPath()) != 0)
        std::abort();
    if (uri.isSecure() != (uri.getScheme() == "https" || uri.getScheme() == "wss"))
        std::abort();
    return 0;
}
