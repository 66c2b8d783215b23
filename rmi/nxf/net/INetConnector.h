#pragma once

#include "nxf/base/CHandle.h"
#include "nxf/base/CLightLock.h"
#include "nxf/base/CRefShared.h"
#include "nxf/net/INetConnectorImpl.h"

namespace nxf {

class INetConnection;
class INetConnectionImpl;
struct SEndPoint;

// A connecting endpoint. It and its asio back end hold each other until close(), which
// the owner must call to let both go.
class INetConnector : public virtual CRefShared {
public:
    INetConnector();
    ~INetConnector() override;

    // 0 when ready, -1 after close.
    virtual int init();
    // Drops the back end; later connects answer -1 and pending outcomes are dropped.
    virtual void close();
    // 0 when a connect was started, -1 when it could not be.
    virtual int connect(const SEndPoint& endpoint, int unused);
    // A socket is connected: true when the owner filled `out` with the connection's handler.
    virtual bool onConnected(const CHandle<INetConnectionImpl>& connection, CHandle<INetConnection>& out) = 0;
    // Resolving, connecting or preparing the socket failed with this error value.
    virtual void onConnectError(int error, int unused) = 0;

protected:
    CHandle<INetConnectorImpl> getImpl();

private:
    CLightLock _lock;
    CHandle<INetConnectorImpl> _impl;
};

} // namespace nxf
