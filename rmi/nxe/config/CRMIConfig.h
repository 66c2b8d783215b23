#pragma once

#include <cstdint>
#include <string>

namespace nxe {

// The engine's settings, fixed once at start-up. Times are milliseconds; the time setters
// take whole seconds.
class CRMIConfig {
public:
    static constexpr int32_t kDefaultCallTimeout = 10000;
    static constexpr int32_t kDefaultFirstPacketWait = 2000;
    static constexpr int32_t kDefaultKeepAliveInterval = 10000;
    static constexpr int32_t kDefaultIdleTimeout = 30000;
    static constexpr int32_t kCloseDelay = 1000;

    // Made with the defaults on first use, under the object manager's creation lock.
    static CRMIConfig* instance();
    static void release();

    CRMIConfig() = default;
    virtual ~CRMIConfig() = default;
    CRMIConfig(const CRMIConfig&) = delete;
    CRMIConfig& operator=(const CRMIConfig&) = delete;

    int32_t getCallTimeout() const { return _callTimeout; }
    void setCallTimeout(int32_t seconds) { _callTimeout = fromSeconds(seconds); }
    // How long an accepted connection waits for its first message.
    int32_t getFirstPacketWait() const { return _firstPacketWait; }
    void setFirstPacketWait(int32_t seconds) { _firstPacketWait = fromSeconds(seconds); }
    int32_t getKeepAliveInterval() const { return _keepAliveInterval; }
    void setKeepAliveInterval(int32_t seconds) { _keepAliveInterval = fromSeconds(seconds); }
    // How long an accepted connection may stay silent.
    int32_t getIdleTimeout() const { return _idleTimeout; }
    void setIdleTimeout(int32_t seconds) { _idleTimeout = fromSeconds(seconds); }
    int32_t getCloseDelay() const { return _closeDelay; }
    // Incoming calls slower than this are checked against the object adapter; milliseconds.
    int32_t getSlowCallThreshold() const { return _slowCallThreshold; }
    void setSlowCallThreshold(int32_t msec) { _slowCallThreshold = msec; }
    void setFlag(bool flag) { _flag = flag ? 1 : 0; }

private:
    // Saturates instead of overflowing 32 bits.
    static int32_t fromSeconds(int32_t seconds);

    int32_t _callTimeout = kDefaultCallTimeout;
    int32_t _firstPacketWait = kDefaultFirstPacketWait;
    int32_t _keepAliveInterval = kDefaultKeepAliveInterval;
    int32_t _idleTimeout = kDefaultIdleTimeout;
    int32_t _closeDelay = kCloseDelay;
    int32_t _slowCallThreshold = 0;
    // Kept for deployments; nothing in the engine reads them.
    uint8_t _flag = 0;
    std::string _text;
};

} // namespace nxe
