#pragma once

#include <string>

#include "nxe/communicator/CContext.h"
#include "nxe/outgoing/COutgoing.h"
#include "nxe/rmiobject/SRMICallHeader.h"
#include "nxf/base/CHandle.h"

namespace nxe {
class CRMIObjectBind;
class CSession;
} // namespace nxe

// A script call in the making: perpareInvoke binds it to a script session and writes its
// header into the shared script stream, the script writes the arguments, and
// invokeAsyncInAMIF sends it. One shared instance serves every script call. Main thread only.
class CLuaNxeOutgoing : public nxe::COutgoing {
public:
    static CLuaNxeOutgoing* getInstance();

    CLuaNxeOutgoing();
    ~CLuaNxeOutgoing() override;

    // Takes over both handler ids. With at least one: an unknown session id binds and
    // writes nothing. With none: only the header is written, and the send fails.
    void perpareInvoke(int replyHandler, int exceptionHandler, int sessionId, uint16_t methodId);
    // Sends the prepared call, or calls the scripts' SessionManager:invokeError() when
    // nothing is prepared; then forgets the call.
    void invokeAsyncInAMIF();
    // Forgets the prepared call; the shared stream keeps what was written.
    void clear();
    // Takes over the handler id and releases it: nothing is sent this way.
    void invokeAsyncInAMIO(int handler, int sessionId);

    bool isPrepared() const { return bool(_session); }
    const nxe::SRMICallHeader& getHeader() const { return _header; }

private:
    nxf::CHandle<nxe::CRMIObjectBind> _bind;
    nxf::CHandle<nxe::CSession> _session;
    nxe::SRMICallHeader _header;
    nxe::CContext _context;
};
