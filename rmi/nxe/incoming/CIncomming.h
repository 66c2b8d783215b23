#pragma once

#include "nxf/base/CHandle.h"

#include <cstdint>
#include <vector>

namespace nxf {
class CException;
}

namespace nxe {

class CRMIObject;
class CRMIObjectBind;
class CSession;

// The pending side of calls: request ids and time-outs, taking a call out when its outcome
// comes, and delivering local failures to the call's object once.
class CIncomming {
public:
    CIncomming() = default;
    virtual ~CIncomming() = default;

    // Registers the call in the session under a new id and arms its time-out; the id is
    // written to requestId. A call that gets no usable id fails at once. Answers 1.
    int prepare(const nxf::CHandle<CSession>& session, int32_t& requestId,
                const nxf::CHandle<CRMIObjectBind>& bind);
    // True when the call was pending and its time-out still armed (which is now cancelled).
    bool prepareIncomming(const nxf::CHandle<CSession>& session, int32_t requestId,
                          nxf::CHandle<CRMIObjectBind>& out);
    // Calls onException, swallowing whatever it throws.
    void backException(const nxf::CHandle<CRMIObject>& backObject, const nxf::CException& exception);
    bool deliverException(const nxf::CHandle<CSession>& session, int32_t requestId,
                          const nxf::CException& exception);
    void deliverException(const nxf::CHandle<CSession>& session,
                          const std::vector<nxf::CHandle<CRMIObjectBind>>& calls,
                          const nxf::CException& exception);
    // Timer 0 of a bind fired.
    void proccessTimeoutException(const nxf::CHandle<CRMIObjectBind>& bind);
    // The connect for the session's held calls failed (20004).
    void proccessConnectException(const nxf::CHandle<CSession>& session);
    // The session's connection ended (20005 to every pending call).
    void proccessCloseException(const nxf::CHandle<CSession>& session);
};

} // namespace nxe
