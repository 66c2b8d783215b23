#include "nxf/net/INetConnectionImpl.h"

#include "nxf/net/INetConnection.h"

namespace nxf {

INetConnectionImpl::~INetConnectionImpl() = default;

CHandle<INetConnection> INetConnectionImpl::getHandler() {
    CLightLockGuard guard(_lock);
    return _handler;
}

void INetConnectionImpl::setHandler(const CHandle<INetConnection>& handler) {
    CHandle<INetConnection> old;
    {
        CLightLockGuard guard(_lock);
        old = _handler;
        _handler = handler;
    }
    // The old handler may go with this reference: let it go outside the lock.
}

void INetConnectionImpl::setReadSize(int32_t size) {
    if (size > kDefaultReadSize)
        _readSize = size;
}

} // namespace nxf
