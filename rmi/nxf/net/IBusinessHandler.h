#pragma once

#include "nxf/base/CRefShared.h"

#include <cstdint>

namespace nxf {

// Takes one complete packet from a protocol; false refuses it and ends the connection.
class IBusinessHandler : public virtual CRefShared {
public:
    ~IBusinessHandler() override = default;

    virtual bool handlePacket(const char* bytes, int32_t length, void* context) = 0;
};

} // namespace nxf
