#pragma once

#include "nxf/base/CHandle.h"
#include "nxf/base/CLightLock.h"

#include <map>
#include <string>

namespace nxf {
class INetConnector;
}

namespace nxe {

// A registry of connectors by name; the client never fills it.
class CEndPointManager {
public:
    static CEndPointManager* instance();
    static void release();

    CEndPointManager() = default;
    virtual ~CEndPointManager();
    CEndPointManager(const CEndPointManager&) = delete;
    CEndPointManager& operator=(const CEndPointManager&) = delete;

    // Closes every registered connector and forgets it; 1.
    int closeAll();

private:
    nxf::CLightLock _lock;
    std::map<std::string, nxf::CHandle<nxf::INetConnector>> _connectors;
};

} // namespace nxe
