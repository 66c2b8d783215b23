#pragma once

#include "nxf/base/CRefShared.h"

#include <cstdint>

namespace nxf {

// A protocol's way back to its connection: raw bytes out, and closing.
class IIOHandler : public virtual CRefShared {
public:
    ~IIOHandler() override = default;

    // Answers -1 on failure; the context is the one the protocol was given.
    virtual int write(const char* bytes, int32_t length, void* context);
    virtual int close();
};

} // namespace nxf
