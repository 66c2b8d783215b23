/*
 * Forwards connection calls to a back end that can be replaced or removed between calls. The
 * forwarding methods take their own handle through getImpl, which locks only for the copy, so the
 * back end stays alive during the call and runs without this lock held.
 */
#include "nxf/net/INetConnection.h"

namespace nxf {

INetConnection::~INetConnection() = default;

CHandle<INetConnectionImpl> INetConnection::getImpl() {
    CLightLockGuard guard(_lock);
    return _impl;
}

void INetConnection::setImpl(const CHandle<INetConnectionImpl>& impl) {
    // Holds the replaced back end until the lock is released, so its destructor cannot run under
    // the lock.
    CHandle<INetConnectionImpl> old;
    {
        CLightLockGuard guard(_lock);
        old = _impl;
        _impl = impl;
    }
}

int INetConnection::close() {
    CHandle<INetConnectionImpl> impl = getImpl();
    if (!impl)
        return -1;
    impl->close();
    return 0;
}

int INetConnection::send(const char* bytes, int32_t length) {
    CHandle<INetConnectionImpl> impl = getImpl();
    return impl ? impl->send(bytes, length) : -1;
}

void INetConnection::getAddresses(SEndPoint& local, SEndPoint& remote) {
    CHandle<INetConnectionImpl> impl = getImpl();
    // Without a back end, both end points keep the values the caller gave them.
    if (impl)
        impl->getAddresses(local, remote);
}

int INetConnection::closeAfter(int32_t delayMsec) {
    CHandle<INetConnectionImpl> impl = getImpl();
    if (!impl)
        return -1;
    impl->closeAfter(delayMsec);
    return 0;
}

long64_t INetConnection::getSendSize() {
    CHandle<INetConnectionImpl> impl = getImpl();
    return impl ? impl->getSendSize() : 0;
}

long64_t INetConnection::getRecvSize() {
    CHandle<INetConnectionImpl> impl = getImpl();
    return impl ? impl->getRecvSize() : 0;
}

} // namespace nxf
