#pragma once

#include "nxf/base/CHandle.h"
#include "nxf/base/CLightLock.h"
#include "nxf/net/INetConnectorImpl.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <system_error>

namespace nxf {

class CASIONetConnectionImpl;

// Resolves an endpoint's host and service, then connects over every resolved address in
// turn. Completions run inside the polled service; host lookups run on asio's resolver thread.
class CASIONetConnectorImpl : public INetConnectorImpl {
public:
    CASIONetConnectorImpl();
    ~CASIONetConnectorImpl() override;

    int init() override;
    int connect(const SEndPoint& endpoint, int unused) override;
    void setConnector(const CHandle<INetConnector>& connector) override;

    // Hands a connected socket to the owner and opens it once the owner took it.
    virtual void onConnection(const CHandle<CASIONetConnectionImpl>& connection);
    virtual void handleResolve(const std::error_code& error,
                               const asio::ip::tcp::resolver::results_type& results);
    virtual void handleConnect(const CHandle<CASIONetConnectionImpl>& connection,
                               const std::error_code& error);
    // The owner, or an empty handle once it let go.
    CHandle<INetConnector> getConnector();

private:
    void reportConnectError(int error);

    CLightLock _lock;
    CHandle<INetConnector> _connector;
    asio::io_context& _service;
    asio::ip::tcp::resolver _resolver;
};

} // namespace nxf
