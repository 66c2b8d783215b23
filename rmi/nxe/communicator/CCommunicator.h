#pragma once

#include "nxf/base/CHandle.h"
#include "nxf/base/CLightLock.h"
#include "nxf/net/INetConnector.h"

#include <cstdint>
#include <string>

namespace nxf {
class CProtocol;
}

namespace nxe {

class CSession;
class ICallInterceptor;
class IRMIConnectionEvent;

// The client's connecting endpoint for one server address: the endpoint text, the
// protocols every connection it makes will use, the connection event and its one session.
class CCommunicator : public nxf::INetConnector {
public:
    static constexpr int32_t kGroupLimit = 0x40000;
    static constexpr int32_t kFrameLimit = 0x80000;
    static constexpr int32_t kReadSize = 4096;
    static constexpr int32_t kSendBufferSize = 1048576;

    // With the default protocol: a group protocol over a plain frame protocol.
    CCommunicator();
    ~CCommunicator() override;

    using nxf::INetConnector::connect;
    // 0 when a connect was started or one is under way; -1 when there is nothing to connect
    // to or the back end refused.
    virtual int connect();
    // Builds the engine connection around a connected socket.
    bool onConnected(const nxf::CHandle<nxf::INetConnectionImpl>& connection,
                     nxf::CHandle<nxf::INetConnection>& out) override;
    // Reports to the connection event and clears both flags.
    void onConnectError(int error, int unused) override;

    std::string getEndpoint();
    void setEndpoint(const std::string& endpoint);
    nxf::CHandle<CSession> getSession();
    void setSession(const nxf::CHandle<CSession>& session);
    nxf::CHandle<IRMIConnectionEvent> getConnectionEvent();
    void setConnectionEvent(const nxf::CHandle<IRMIConnectionEvent>& event);
    bool isConnecting();
    void setConnecting(bool connecting);
    bool isConnected();
    void setConnected(bool connected);
    // Empty: nothing on the client sets one.
    nxf::CHandle<ICallInterceptor> getInterceptor();
    // Takes ownership of both (either may be null) and deletes those held before.
    void setProtocols(nxf::CProtocol* main, nxf::CProtocol* firstPacket);

private:
    nxf::CHandle<CSession> _session;
    std::string _endpoint;
    nxf::CHandle<IRMIConnectionEvent> _event;
    nxf::CLightLock _fieldLock;
    uint8_t _connecting = 0;
    uint8_t _connected = 0;
    nxf::CHandle<ICallInterceptor> _interceptor;
    nxf::CProtocol* _firstPacket = nullptr;
    nxf::CProtocol* _main;
    int32_t _readSize = kReadSize;
    int32_t _sendBufferSize = kSendBufferSize;
};

} // namespace nxe
