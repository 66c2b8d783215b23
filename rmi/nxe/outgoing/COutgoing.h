#pragma once

#include "nxf/base/CHandle.h"

#include <cstdint>
#include <vector>

namespace nxf {
class CSerializeStream;
}

namespace nxe {

class CContext;
class CRMIConnection;
class CRMIObject;
class CRMIObjectBind;
class CSession;
struct SRMICallHeader;
struct SRMIReplyHeader;

// Carries a call from its prepared stream to the wire: through the session's connection,
// or held in the session while it connects. Also sends the replies of incoming calls.
class COutgoing {
public:
    // How sendOneWay marks a call it holds: an ordinary call, a one-way send, a pushed send.
    static constexpr int kMarkCall = 0;
    static constexpr int kMarkOneWay = 2;
    static constexpr int kMarkPushed = 4;

    COutgoing() = default;
    virtual ~COutgoing() = default;

    // Writes the kind and the call header (none for kind 4) and turns the bit mark on for the
    // arguments. With a callback the call is registered under a new request id and its record
    // comes back in bindOut; without one the request id is 0.
    void perpareInvoke(CContext& context, nxf::CSerializeStream& call, SRMICallHeader& header,
                       const nxf::CHandle<CRMIObject>& callback, nxf::CHandle<CRMIObjectBind>& bindOut,
                       int kind);
    // Sends a prepared call.
    void invoke(CContext& context, const SRMICallHeader& header, nxf::CSerializeStream& call,
                const nxf::CHandle<CRMIObjectBind>& bind);
    void invokeAsyncBack(CContext& context, const SRMICallHeader& header, nxf::CSerializeStream& call,
                         const nxf::CHandle<CRMIObjectBind>& bind);
    void sendOneWay(const nxf::CHandle<CSession>& session, const SRMICallHeader& header,
                    nxf::CSerializeStream& call, int kindMarker);
    // Writes the calls the session held while it had no connection; reply calls whose write
    // failed go to `failed`.
    static void sendHeld(const nxf::CHandle<CSession>& session,
                         const nxf::CHandle<CRMIConnection>& connection,
                         std::vector<nxf::CHandle<CRMIObjectBind>>& failed);
    // Starts a reply: kind 1 and the reply header, then the bit mark on.
    static void writeReplyHeader(nxf::CSerializeStream& stream, const SRMICallHeader& call,
                                 SRMIReplyHeader& reply, int status);
    // Sends the reply of an incoming call, when the caller waits for one.
    void dispatch(CContext& context, nxf::CSerializeStream& reply, const SRMICallHeader& header);

    // A packet: the size of the mask, the mask bytes, then the data (the source's mark bits
    // are flushed first).
    static void encodePacket(nxf::CSerializeStream& source, nxf::CSerializeStream& packet);
};

} // namespace nxe
