#pragma once

#include "nxf/base/CHandle.h"
#include "nxf/base/CRefShared.h"

namespace nxe {

class CSession;

// What the session manager asks when it makes and forgets server sessions; a server
// replaces it to keep its own per-session state.
class CSessionEvent : public virtual nxf::CRefShared {
public:
    ~CSessionEvent() override = default;

    // Makes a new server session into `out`.
    virtual bool createSession(nxf::CHandle<CSession>& out);
    virtual void onSessionRemoved(const nxf::CHandle<CSession>& session);
};

} // namespace nxe
