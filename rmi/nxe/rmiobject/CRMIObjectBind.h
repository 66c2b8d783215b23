#pragma once

#include "nxe/rmiobject/CRMIObject.h"
#include "nxf/base/CAtomic.h"
#include "nxf/base/CHandle.h"
#include "nxf/base/CLightLock.h"
#include "nxf/timerqueue/IEventHandler.h"
#include "nxf/util/CDateTime.h"

#include <cstdint>

namespace nxf {
class CException;
class CSerializeStream;
} // namespace nxf

namespace nxe {

class CContext;
class CSession;

// The record of one call: its request id, the object its outcome goes to, its session,
// its time-out timer (id 0) and, while the session waits for a connection, its packet.
class CRMIObjectBind : public nxf::IEventHandler {
public:
    // A bind that delivers the reply to its callback object.
    static constexpr int kKindCallback = 1;
    // How a call without a reply was sent: how `hold` tells one-way and pushed sends apart.
    enum SendMark { kSendCall = 0, kSendOneWay = 2, kSendPushed = 4 };

    // Every new call's record comes from here.
    static nxf::CHandle<CRMIObjectBind> create();

    CRMIObjectBind();
    // Gives a packet still held back to the stream pool.
    ~CRMIObjectBind() override;

    // Timer 0: the call timed out.
    int handleTimeout(const nxf::CDateTime& now, int64_t id) override;
    // The call's reply: the status in the context picks onResponse or onException. What the
    // callback object throws leaves here; a body that cannot be read becomes its exception.
    virtual void __back(CContext& context, nxf::CSerializeStream& reply);
    // Answers an incoming call later with an exception (status 2), through the session's
    // connection; for servants that reply after their dispatch returned.
    virtual void replyException(const nxf::CException& exception);

    const nxf::CDateTime& created() const { return _created; }
    int getKind() const { return _kind; }
    void setKind(int kind) { _kind = kind; }
    int32_t getRequestId() const { return _requestId.get(); }
    void setRequestId(int32_t id) { _requestId.set(id); }
    SendMark getSendMark() const { return _sendMark; }
    void setSendMark(SendMark mark) { _sendMark = mark; }

    nxf::CHandle<CRMIObject> getObject();
    void setObject(const nxf::CHandle<CRMIObject>& object);
    nxf::CHandle<CSession> getSession();
    void setSession(const nxf::CHandle<CSession>& session);
    // Takes a stream of the stream pool; one held before goes back to the pool.
    void setPacket(nxf::CSerializeStream* packet);
    // The caller owns the stream afterwards (it goes back to the stream pool).
    nxf::CSerializeStream* takePacket();

private:
    nxf::CDateTime _created;
    int _kind = 0;
    nxf::CAtomic _requestId;
    SendMark _sendMark = kSendCall;
    nxf::CLightLock _lock;
    nxf::CHandle<CRMIObject> _object;
    nxf::CSerializeStream* _packet = nullptr;
    nxf::CHandle<CSession> _session;
};

} // namespace nxe
