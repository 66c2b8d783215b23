#include "nxf/net/INetConnector.h"

#include "nxf/net/CASIONetConnectorImpl.h"

namespace nxf {

INetConnector::INetConnector() : _impl(new CASIONetConnectorImpl) {
    // The back end's handle keeps this connector alive until close().
    _impl->setConnector(CHandle<INetConnector>(this));
}

INetConnector::~INetConnector() = default;

CHandle<INetConnectorImpl> INetConnector::getImpl() {
    CLightLockGuard guard(_lock);
    return _impl;
}

int INetConnector::init() {
    CHandle<INetConnectorImpl> impl = getImpl();
    return impl ? impl->init() : -1;
}

void INetConnector::close() {
    CHandle<INetConnectorImpl> impl;
    {
        CLightLockGuard guard(_lock);
        impl.swap(_impl);
    }
    // This may drop the last reference to this connector: touch no member afterwards.
    if (impl)
        impl->setConnector(CHandle<INetConnector>());
}

int INetConnector::connect(const SEndPoint& endpoint, int unused) {
    CHandle<INetConnectorImpl> impl = getImpl();
    return impl ? impl->connect(endpoint, unused) : -1;
}

} // namespace nxf
