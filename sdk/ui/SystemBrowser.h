#pragma once

#include <string>

namespace sdk {

// Hands an address to the system to open (the host's URL opener, which opens only web
// addresses and records every request). False when it was not accepted.
class SystemBrowser {
public:
    static bool open(const std::string& url);
};

} // namespace sdk
