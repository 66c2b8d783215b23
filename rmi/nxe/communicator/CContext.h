#pragma once

#include "nxf/base/CHandle.h"
#include "nxf/util/CDateTime.h"

#include <cstdint>
#include <vector>

namespace nxe {

class CRMIConnection;
class CSession;

// What one call knows about where it travels: filled by the call paths for each call.
class CContext {
public:
    CContext();
    virtual ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    nxf::CHandle<CRMIConnection> connection;
    nxf::CHandle<CSession> session;
    // The reply status, for a reply's context.
    int32_t status = 0;
    int32_t requestId = 0;
    // When an incoming call arrived.
    nxf::CDateTime time{0, 0};
    std::vector<int32_t> values;
    int64_t value = 0;
};

} // namespace nxe
