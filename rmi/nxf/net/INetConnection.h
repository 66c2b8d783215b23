#pragma once

#include "nxf/base/CHandle.h"
#include "nxf/base/CLightLock.h"
#include "nxf/base/CRefShared.h"
#include "nxf/base/Types.h"
#include "nxf/net/INetConnectionImpl.h"

#include <cstdint>

namespace nxf {

struct SEndPoint;

// The engine's side of an established connection: the transport back end reports here.
class INetConnection : public virtual CRefShared {
public:
    ~INetConnection() override;

    virtual int closeAfter(int32_t delayMsec);
    // True keeps the connection and starts reading.
    virtual bool onConnected() = 0;
    // sendFailed: 1 after a failed send; 0 after a failed or ended receive or refused bytes.
    virtual void onDisconnect(int sendFailed) = 0;
    virtual void onError(int code) = 0;
    virtual void onSendResult(bool ok, int32_t requestId) = 0;
    // True keeps reading.
    virtual bool onRecv(const char* bytes, int32_t length) = 0;
    virtual long64_t getSendSize();
    virtual long64_t getRecvSize();

    // 0, or -1 without a back end.
    int close();
    // The back end's answer, or -1 without a back end.
    int send(const char* bytes, int32_t length);
    void getAddresses(SEndPoint& local, SEndPoint& remote);
    // Output still waiting in the transport: the asio back end keeps no count of it.
    int32_t getPendingOutput() const { return 0; }

    CHandle<INetConnectionImpl> getImpl();
    void setImpl(const CHandle<INetConnectionImpl>& impl);
    bool isClient() const { return _client != 0; }
    void setClient(bool client) { _client = client ? 1 : 0; }

private:
    CLightLock _lock;
    CHandle<INetConnectionImpl> _impl;
    uint8_t _client = 0;
};

} // namespace nxf
