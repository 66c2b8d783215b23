#pragma once

#include "nxf/base/CHandle.h"
#include "nxf/base/CLightLock.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace nxe {

class CCommunicator;
class CSession;
class IRMIConnectionEvent;

// The communicators by endpoint text; makes the client sessions for the script glue.
class CCommunicatorManager {
public:
    // Made on first use under the object manager's creation lock.
    static CCommunicatorManager* instance();
    static void release();

    CCommunicatorManager();
    // Lets every communicator still registered go as closeAll does.
    virtual ~CCommunicatorManager();
    CCommunicatorManager(const CCommunicatorManager&) = delete;
    CCommunicatorManager& operator=(const CCommunicatorManager&) = delete;

    // The session known under the script session id, or the session of the endpoint's
    // communicator (made, with its communicator, when missing). True when `out` holds a
    // client session.
    bool createSession(int32_t scriptId, const std::string& endpoint, nxf::CHandle<CSession>& out,
                       const nxf::CHandle<IRMIConnectionEvent>& event);
    // Unregisters the endpoint's communicator, closing its session and the communicator.
    bool remove(const std::string& endpoint, nxf::CHandle<CCommunicator>& out);
    // Unregisters every communicator and breaks its links to its session and its back end.
    int closeAll();

private:
    nxf::CLightLock _lock;
    std::unordered_map<std::string, nxf::CHandle<CCommunicator>> _communicators;
};

} // namespace nxe
