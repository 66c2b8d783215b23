#pragma once

#include <cstdint>
#include <string>

namespace nxf {

// Where a connector connects. The asio back end reads only the two texts; the numbers stay 0.
struct SEndPoint {
    uint32_t address = 0;
    uint16_t port = 0;
    std::string host;
    std::string service;
};

} // namespace nxf
