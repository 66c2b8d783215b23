/*
 * Cuts a received byte stream into frames and wraps outgoing payloads in a five-byte header.
 * handleData loops over the available bytes, passes each complete payload to the business handler
 * and keeps the unfinished tail in _recvBuffer for the next call. The parse flags also survive
 * between calls and describe the frame at the start of that tail. Sending uses none of this
 * receive state.
 */
#include "nxf/protocol/CNxfProtocol.h"

#include "nxf/memory/CObjectPool.h"
#include "nxf/net/IBusinessHandler.h"
#include "nxf/net/IIOHandler.h"

namespace nxf {

namespace {

uint32_t readLength(const char* bytes) {
    const auto* b = reinterpret_cast<const uint8_t*>(bytes);
    // Bytes 2C 01 00 00 give 300, whatever the host's byte order or the pointer's alignment.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

} // namespace

CNxfProtocol::CNxfProtocol(int32_t maxRecvLength, int32_t maxSendLength, bool compress,
                           int32_t compressThreshold, bool prefixPending, const std::string& prefix)
    : CProtocol(kTypeFrame), _maxRecvLength(maxRecvLength), _maxSendLength(maxSendLength),
      _compress(compress ? 1 : 0), _compressThreshold(compressThreshold),
      _prefixPending(prefixPending ? 1 : 0), _prefix(prefix) {}

// The prefix flag is copied as it stands, so a clone made after the prefix went out does not send
// it again.
CNxfProtocol::CNxfProtocol(const CNxfProtocol& settings)
    : CProtocol(kTypeFrame), _maxRecvLength(settings._maxRecvLength), _maxSendLength(settings._maxSendLength),
      _compress(settings._compress), _compressThreshold(settings._compressThreshold),
      _prefixPending(settings._prefixPending), _prefix(settings._prefix) {}

CNxfProtocol* CNxfProtocol::clone() const {
    return new CNxfProtocol(*this);
}

void CNxfProtocol::reset() {
    // Bytes already held stay in _recvBuffer, so the next handleData reads their header again from
    // the flag byte.
    _headerParsed = 0;
    _flagSeen = 0;
}

int CNxfProtocol::handleData(const char* bytes, int32_t length, IBusinessHandler* business, IIOHandler* io,
                             void* context) {
    if (!business || !io || length < 0 || (length > 0 && !bytes))
        return -1;
    // With nothing held back, whole frames are handed over straight from the caller's
    // bytes and only an incomplete tail is kept.
    const bool inPlace = _recvBuffer.size() == 0;
    if (!inPlace)
        _recvBuffer.append(bytes, length);
    const char* data = inPlace ? bytes : _recvBuffer.data();
    const int64_t available = inPlace ? length : _recvBuffer.size();
    int64_t used = 0;
    int result = length;
    for (;;) {
        if (!_headerParsed) {
            if (!_flagSeen) {
                if (available == used)
                    break;
                const uint8_t flag = uint8_t(data[used]);
                // Tested as soon as one byte is there, so a wrong stream is refused without
                // waiting for a full header.
                if (flag != kFlag && flag != kFlagAccepted) {
                    result = -1;
                    break;
                }
                _flagSeen = 1;
            }
            if (available - used < kHeaderLength)
                break;
            _headerFlag = uint8_t(data[used]);
            _headerLength = readLength(data + used + 1);
            // Compared unsigned, so a length with its top bit set counts as too long instead of
            // negative.
            if (_headerLength > uint32_t(_maxRecvLength)) {
                result = -1;
                break;
            }
            _headerParsed = 1;
        }
        // With 1 of 3 payload bytes here, the loop stops and 6 bytes are kept; once 2 more arrive,
        // 8 - 0 - 5 is 3 and the frame is delivered.
        if (available - used - kHeaderLength < int64_t(_headerLength))
            break;
        if (!business->handlePacket(data + used + kHeaderLength, int32_t(_headerLength), context)) {
            result = -1;
            break;
        }
        used += kHeaderLength + int64_t(_headerLength);
        _headerParsed = 0;
        _flagSeen = 0;
        ++_frameCount;
    }
    if (result < 0)
        return result;
    // used stands on the first byte of the unfinished frame, so its header stays at the front of
    // the kept bytes, where the next call looks for it.
    if (inPlace)
        _recvBuffer.append(data + used, int32_t(available - used));
    else
        _recvBuffer.erase(int32_t(used));
    return result;
}

bool CNxfProtocol::sendDataEncrypt(const char* bytes, int32_t length, IIOHandler* io, void* context) {
    if (!io || length < 0 || length > _maxSendLength || (length > 0 && !bytes))
        return false;
    CPoolHolder<CBytesBuffer> frame;
    if (_prefixPending) {
        _prefixPending = 0;
        frame->append(_prefix.data(), int32_t(_prefix.size()));
    }
    const uint32_t n = uint32_t(length);
    const char header[kHeaderLength] = {char(kFlag), char(n & 0xFF), char(n >> 8 & 0xFF),
                                        char(n >> 16 & 0xFF), char(n >> 24 & 0xFF)};
    frame->append(header, kHeaderLength);
    frame->append(bytes, length);
    // Keeps frames sent from different threads from being written at the same time.
    CLightLockGuard guard(_writeLock);
    return io->write(frame->data(), frame->size(), context) != -1;
}

} // namespace nxf
