#pragma once

#include "nxf/base/CAtomic.h"
#include "nxf/base/CHandle.h"
#include "nxf/base/CLightLock.h"
#include "nxf/net/IBusinessHandler.h"
#include "nxf/net/IIOHandler.h"
#include "nxf/net/INetConnection.h"
#include "nxf/timerqueue/IEventHandler.h"
#include "nxf/util/CDateTime.h"

#include <cstdint>
#include <string>

namespace nxf {
class CProtocol;
class CSerializeStream;
} // namespace nxf

namespace nxe {

class CCommunicator;
class CSession;
class IRMIConnectionEvent;
struct SRMICallHeader;
struct SRMIReplyHeader;

// The engine's side of one established TCP connection of a session: it owns the
// connection's protocol stack, routes every received message by its kind, writes outgoing
// packets into the protocol, runs the connection's timers and reports to the session's
// connection event.
class CRMIConnection : public nxf::INetConnection,
                       public nxf::IIOHandler,
                       public nxf::IBusinessHandler,
                       public nxf::IEventHandler {
public:
    // Every connection a communicator makes; the bit of value 4 admits pushed messages.
    static constexpr int32_t kClientFlags = 7;
    static constexpr int32_t kFlagPushedMessages = 4;

    static constexpr int64_t kTimerKeepAlive = 1;
    static constexpr int64_t kTimerFirstPacket = 2;
    static constexpr int64_t kTimerClose = 3;
    static constexpr int64_t kTimerIdle = 4;

    enum Kind {
        kKindCall = 0,
        kKindReply = 1,
        kKindCallSecond = 2,
        kKindRedirectedReply = 3,
        kKindMessage = 4
    };

    // Owns both protocols; the first-packet protocol may be null.
    CRMIConnection(nxf::CProtocol* protocol, nxf::CProtocol* firstPacket, int32_t flags);
    ~CRMIConnection() override;

    // Timer 3 closes the connection after the delay.
    int closeAfter(int32_t delayMsec) override;
    bool onConnected() override;
    void onDisconnect(int sendFailed) override;
    void onError(int code) override;
    void onSendResult(bool ok, int32_t requestId) override;
    bool onRecv(const char* bytes, int32_t length) override;

    // Hands one packet to the protocol: 0 when taken, -1 otherwise.
    virtual int writePacket(const char* bytes, int32_t length, int32_t requestId);
    // Cancels the timers and closes the transport.
    int close() override;
    // Stamps the last send time and writes to the transport.
    virtual int send(const char* bytes, int32_t length, int32_t requestId);
    int write(const char* bytes, int32_t length, void* context) override;
    // One complete message.
    bool handlePacket(const char* bytes, int32_t length, void* context) override;
    int handleTimeout(const nxf::CDateTime& now, int64_t id) override;

    // The steps of handlePacket by message kind.
    virtual bool onCall(nxf::CSerializeStream& stream);
    virtual bool onCallBack(const SRMIReplyHeader& header, nxf::CSerializeStream& stream);
    virtual bool onCallBackRedirect(const SRMIReplyHeader& header, nxf::CSerializeStream& stream);
    virtual bool handleMessage(nxf::CSerializeStream& stream);

    // Writes the pending group when the last write was before `time`.
    void flushIfDue(const nxf::CDateTime& time);
    // Writes the pending group now.
    bool flush();
    // Frames received, as the protocol counts them.
    int32_t getFrameCount() const;
    void consumeFrameCount(int32_t n);

    std::string getEndpoint();
    void setEndpoint(const std::string& endpoint);
    nxf::CHandle<CSession> getSession();
    void setSession(const nxf::CHandle<CSession>& session);
    nxf::CHandle<IRMIConnectionEvent> getConnectionEvent();
    void setConnectionEvent(const nxf::CHandle<IRMIConnectionEvent>& event);
    int32_t getFlags() const { return _flags; }
    nxf::CDateTime getLastSendTime();
    nxf::CDateTime getLastRecvTime();

protected:
    // The time stamped on sends and received messages: the RMI clock.
    virtual nxf::CDateTime currentTime() const;

private:
    nxf::CHandle<nxf::IEventHandler> timerHandle();
    nxf::CHandle<CCommunicator> communicator();
    bool onClientConnected();
    bool onServerConnected();
    bool dispatchCall(const SRMICallHeader& header, nxf::CSerializeStream& arguments,
                      const nxf::CHandle<CSession>& session);

    nxf::CLightLock _fieldLock;
    nxf::CHandle<CSession> _session;
    std::string _endpoint;
    nxf::CHandle<IRMIConnectionEvent> _event;
    nxf::CDateTime _lastSend;
    nxf::CDateTime _lastRecv;
    int64_t _flushInterval = 0;
    nxf::CAtomic _received;
    nxf::CProtocol* _firstPacket;
    uint8_t _firstDataSeen = 0;
    nxf::CProtocol* _protocol;
    int32_t _flags;
};

} // namespace nxe
