#pragma once

// Calls made the way a generated proxy makes them: the call record prepared on the
// session, the arguments written, then sent on the session's connection or held until one
// comes up. Included by the benchmarks too, so it names only rmi headers.

#include "nxe/communicator/CContext.h"
#include "nxe/outgoing/COutgoing.h"
#include "nxe/rmiobject/CRMIObject.h"
#include "nxe/rmiobject/CRMIObjectBind.h"
#include "nxe/rmiobject/SRMICallHeader.h"
#include "nxe/session/CSession.h"
#include "nxf/base/CHandle.h"
#include "nxf/memory/CObjectPool.h"
#include "nxf/serialize/CSerializeStream.h"

#include <cstdint>
#include <optional>

namespace nxe_test {

// One call between its two halves: prepared (header written, record registered for the
// callback) and not yet sent.
class OutgoingCall {
public:
    OutgoingCall(const nxf::CHandle<nxe::CSession>& session, int32_t methodId,
                 const nxf::CHandle<nxe::CRMIObject>& callback) {
        _context.session = session;
        _context.connection = session->getConnection();
        _header.methodId = methodId;
        _outgoing.perpareInvoke(_context, *_stream, _header, callback, _bind, 0);
    }

    nxf::CSerializeStream& arguments() { return *_stream; }
    void send() { _outgoing.invoke(_context, _header, *_stream, _bind); }
    // Null for a one-way call.
    const nxf::CHandle<nxe::CRMIObjectBind>& record() const { return _bind; }

private:
    nxe::CContext _context;
    nxe::SRMICallHeader _header;
    nxf::CHandle<nxe::CRMIObjectBind> _bind;
    nxf::CPoolHolder<nxf::CSerializeStream> _stream;
    nxe::COutgoing _outgoing;
};

// Sends (or holds) a call with one int argument or none. Without a callback it goes
// one-way. Returns the call's record.
inline nxf::CHandle<nxe::CRMIObjectBind> invokeCall(const nxf::CHandle<nxe::CSession>& session,
                                                    int32_t methodId,
                                                    const nxf::CHandle<nxe::CRMIObject>& callback,
                                                    std::optional<int32_t> argument = std::nullopt) {
    OutgoingCall call(session, methodId, callback);
    if (argument)
        call.arguments().write(*argument);
    call.send();
    return call.record();
}

// Registers the record of a call with a callback on the session and sends nothing.
inline nxf::CHandle<nxe::CRMIObjectBind> pendingCall(const nxf::CHandle<nxe::CSession>& session,
                                                     const nxf::CHandle<nxe::CRMIObject>& callback) {
    return OutgoingCall(session, 0, callback).record();
}

} // namespace nxe_test
