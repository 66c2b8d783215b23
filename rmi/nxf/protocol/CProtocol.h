#pragma once

#include <cstdint>

namespace nxf {

class IBusinessHandler;
class IIOHandler;

// A layer between a connection's byte stream and its packets.
class CProtocol {
public:
    static constexpr int kTypeFrame = 3;
    static constexpr int kTypeGroup = 5;

    explicit CProtocol(int type) : _type(type) {}
    virtual ~CProtocol() = default;
    CProtocol(const CProtocol&) = delete;
    CProtocol& operator=(const CProtocol&) = delete;

    // A new protocol of the same class and settings, with empty buffers and a fresh parse state.
    virtual CProtocol* clone() const = 0;
    // Takes received bytes: complete packets go to the business handler. Answers the byte
    // count when all were taken in, -1 when the stream is refused (the connection then closes).
    virtual int handleData(const char* bytes, int32_t length, IBusinessHandler* business, IIOHandler* io,
                           void* context) = 0;
    // False when the bytes were refused or could not be written.
    virtual bool sendData(const char* bytes, int32_t length, IIOHandler* io, void* context) = 0;
    // Writes whatever waits to be sent.
    virtual bool flush(IIOHandler*, void*) { return true; }
    virtual bool needFlush(int64_t) { return false; }
    virtual void reset() {}
    int getType() const { return _type; }
    // Frames received.
    virtual int32_t getFrameCount() const { return _frameCount; }
    // The count drops by n; a negative n or a negative result leaves 0.
    virtual void consumeFrameCount(int32_t n);

protected:
    int _type;
    int32_t _frameCount = 0;
};

} // namespace nxf
