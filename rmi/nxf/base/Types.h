#pragma once

#include <cstdint>

namespace nxf {

using byte = uint8_t;
using long64_t = int64_t;

} // namespace nxf
