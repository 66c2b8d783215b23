#pragma once

#include <string>

namespace sdk {

// A failed transfer as the HTTP session package reports it: where it came from, a code
// and a readable description.
struct NetError {
    std::string domain;
    long code = 0;
    std::string description;
};

} // namespace sdk
