#pragma once

#include "nxf/base/CHandle.h"
#include "nxf/base/CLightLock.h"
#include "nxf/base/CRefShared.h"
#include "nxf/base/Types.h"

#include <cstdint>

namespace nxf {

class INetConnection;
struct SEndPoint;

// The socket side of an established connection; it reports to its handler.
class INetConnectionImpl : public virtual CRefShared {
public:
    static constexpr int32_t kDefaultReadSize = 4096;
    static constexpr int32_t kDefaultSendBufferSize = 65536;

    ~INetConnectionImpl() override;

    virtual void close() = 0;
    virtual int closeAfter(int32_t delayMsec) = 0;
    // 0 when the bytes were taken (sent or queued), -1 when they were not.
    virtual int send(const char* bytes, int32_t length) = 0;
    virtual void getAddresses(SEndPoint& local, SEndPoint& remote) = 0;
    virtual long64_t getSendSize() { return 0; }
    virtual long64_t getRecvSize() { return 0; }

    CHandle<INetConnection> getHandler();
    void setHandler(const CHandle<INetConnection>& handler);
    int32_t readSize() const { return _readSize; }
    // Only a size above the default replaces it.
    void setReadSize(int32_t size);
    int32_t sendBufferSize() const { return _sendBufferSize; }
    void setSendBufferSize(int32_t size) { _sendBufferSize = size; }

private:
    CLightLock _lock;
    CHandle<INetConnection> _handler;
    int32_t _readSize = kDefaultReadSize;
    int32_t _sendBufferSize = kDefaultSendBufferSize;
};

} // namespace nxf
