#include "nxf/net/CASIONetConnectorImpl.h"

#include "nxf/logger/CLogger.h"
#include "nxf/net/CASIONetConnectionImpl.h"
#include "nxf/net/CAsioService.h"
#include "nxf/net/INetConnection.h"
#include "nxf/net/INetConnector.h"
#include "nxf/net/SEndPoint.h"

#include <asio/connect.hpp>
#include <asio/post.hpp>

namespace nxf {

CASIONetConnectorImpl::CASIONetConnectorImpl() : _service(CAsioService::instance()), _resolver(_service) {}

CASIONetConnectorImpl::~CASIONetConnectorImpl() = default;

int CASIONetConnectorImpl::init() {
    return 0;
}

void CASIONetConnectorImpl::setConnector(const CHandle<INetConnector>& connector) {
    CHandle<INetConnector> old;
    {
        CLightLockGuard guard(_lock);
        old = _connector;
        _connector = connector;
    }
}

CHandle<INetConnector> CASIONetConnectorImpl::getConnector() {
    CLightLockGuard guard(_lock);
    return _connector;
}

int CASIONetConnectorImpl::connect(const SEndPoint& endpoint, int) {
    CHandle<CASIONetConnectorImpl> self(this);
    // The system resolver would take an empty host for this machine and an empty service
    // for port 0: an endpoint missing either fails as an unknown name, from the poll.
    if (endpoint.host.empty() || endpoint.service.empty()) {
        const std::error_code error = endpoint.host.empty()
                                          ? asio::error::make_error_code(asio::error::host_not_found)
                                          : asio::error::make_error_code(asio::error::service_not_found);
        asio::post(_service,
                   [self, error] { self->handleResolve(error, asio::ip::tcp::resolver::results_type()); });
        return 0;
    }
    // The default flags: only address families configured on this host.
    _resolver.async_resolve(
        endpoint.host, endpoint.service, asio::ip::resolver_base::address_configured,
        [self](const std::error_code& error, asio::ip::tcp::resolver::results_type results) {
            self->handleResolve(error, results);
        });
    return 0;
}

void CASIONetConnectorImpl::reportConnectError(int error) {
    CHandle<INetConnector> owner = getConnector();
    if (owner)
        owner->onConnectError(error, 0);
}

void CASIONetConnectorImpl::handleResolve(const std::error_code& error,
                                          const asio::ip::tcp::resolver::results_type& results) {
    if (error) {
        CLogger::instance()->log("tam to connect error:%s", error.message().c_str());
        reportConnectError(error.value());
        return;
    }
    CHandle<CASIONetConnectionImpl> connection(new CASIONetConnectionImpl(_service));
    CLogger::instance()->log("tam to connect host:%s", results.begin()->host_name().c_str());
    CHandle<CASIONetConnectorImpl> self(this);
    asio::async_connect(connection->socket(), results,
                        [self, connection](const std::error_code& error, const asio::ip::tcp::endpoint&) {
                            self->handleConnect(connection, error);
                        });
}

void CASIONetConnectorImpl::handleConnect(const CHandle<CASIONetConnectionImpl>& connection,
                                          const std::error_code& error) {
    if (error) {
        CLogger::instance()->log("tam connect error:%s", error.message().c_str());
        reportConnectError(error.value());
        // The connection object goes with the completion's handle.
        return;
    }
    onConnection(connection);
}

void CASIONetConnectorImpl::onConnection(const CHandle<CASIONetConnectionImpl>& connection) {
    CHandle<INetConnector> owner = getConnector();
    if (!owner)
        return;
    CHandle<INetConnection> handler;
    if (!owner->onConnected(CHandle<INetConnectionImpl>(connection), handler) || !handler)
        return;
    connection->setHandler(handler);
    try {
        connection->open();
    } catch (const std::system_error& failure) {
        // A socket that cannot be prepared fails the connect, so the owner does not wait
        // for a connection that never comes. Dropping the handler breaks its cycle with us.
        CLogger::instance()->log("tam connect error:%s", failure.what());
        connection->setHandler(CHandle<INetConnection>());
        connection->close();
        owner->onConnectError(failure.code().value(), 0);
    }
}

} // namespace nxf
