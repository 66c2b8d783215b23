#pragma once

#include <string>

namespace sdk {

// The device's readable model name from its machine identifier.
class DeveicePlatform {
public:
    static std::string platform();
    static std::string platformFor(const std::string& machine);
};

} // namespace sdk
