/*
 * Batches small packets into one frame and splits received frames back into packets. Sends append
 * a size and the bytes to _pending under _lock; when a size or count limit is reached, flush swaps
 * the batch into _sending and writes it through _inner with the lock released. Received bytes go
 * to _inner with this object as the handler, and _inner calls handlePacket for each complete
 * frame.
 */
#include "nxf/protocol/CNxfGroupProtocol.h"

#include "nxf/protocol/CNxfProtocol.h"

namespace nxf {

namespace {

constexpr int32_t kFreshBlock = 2048;

// Bytes of one entry: the size encoding (one byte below 255, else 0xFF and 4 bytes) and the packet.
int64_t entrySize(int32_t length) {
    // A length of 254 gives 255, but 255 gives 260, because 0xFF as the first byte marks the long
    // form.
    return (length < 255 ? 1 : 5) + int64_t(length);
}

uint32_t readSize32(const char* bytes) {
    const auto* b = reinterpret_cast<const uint8_t*>(bytes);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

} // namespace

CNxfGroupProtocol::CNxfGroupProtocol(int32_t maxGroupSize, CNxfProtocol* inner, int32_t maxGroupCount,
                                     int32_t flushIntervalMsec)
    : CProtocol(kTypeGroup), _sending(kFreshBlock), _maxGroupSize(maxGroupSize),
      _maxGroupCount(maxGroupCount), _flushInterval(flushIntervalMsec),
      _inner(inner ? inner : new CNxfProtocol(2 * maxGroupSize, 2 * maxGroupSize, false, 4096, false)) {
    // handlePacket reads sizes straight from the bytes and has no mask, so a size must not turn
    // into a mark bit.
    _pending.setUseBitMark(false);
}

CNxfGroupProtocol::~CNxfGroupProtocol() {
    delete _inner;
}

CNxfGroupProtocol* CNxfGroupProtocol::clone() const {
    // The inner protocol is cloned too because each object deletes its own; waiting packets are
    // not carried over.
    return new CNxfGroupProtocol(_maxGroupSize, _inner->clone(), _maxGroupCount, _flushInterval);
}

int CNxfGroupProtocol::handleData(const char* bytes, int32_t length, IBusinessHandler* business,
                                  IIOHandler* io, void* context) {
    (void)context;
    if (!business)
        return -1;
    // The real handler travels as the context, converted from an IBusinessHandler pointer because
    // handlePacket casts it back to exactly that type.
    return _inner->handleData(bytes, length, this, io, static_cast<void*>(business));
}

int32_t CNxfGroupProtocol::pendingSize() {
    CLightLockGuard guard(_lock);
    return _pending.size();
}

bool CNxfGroupProtocol::sendData(const char* bytes, int32_t length, IIOHandler* io, void* context) {
    if (!io || length < 0 || (length > 0 && !bytes))
        return false;
    const int64_t entry = entrySize(length);
    const int64_t frameLimit = _inner->maxSendLength();
    if (entry > frameLimit)
        return false;
    bool full;
    {
        CLightLockGuard guard(_lock);
        // Sending first also when this entry would push the group past one frame, so that
        // a large packet never makes the whole batch too long to send.
        full = _pending.size() >= _maxGroupSize || (_maxGroupCount > 0 && _count >= _maxGroupCount) ||
               _pending.size() + entry > frameLimit;
    }
    // Runs between the two lock scopes because flush takes _lock itself.
    if (full)
        flush(io, context);
    bool due;
    {
        CLightLockGuard guard(_lock);
        ++_count;
        _pending.writeSize(uint32_t(length));
        _pending.append(bytes, length);
        // With a group size of 100, a first 60-byte packet leaves 61 bytes waiting; a second makes
        // 122 and the group is due.
        due = _pending.size() >= _maxGroupSize || (_maxGroupCount > 0 && _count >= _maxGroupCount);
    }
    return due ? flush(io, context) : true;
}

bool CNxfGroupProtocol::flush(IIOHandler* io, void* context) {
    int32_t taken;
    {
        CLightLockGuard guard(_lock);
        // _sending holds one batch at a time, so a second caller leaves its packets pending and
        // still answers true.
        if (_flushing || _pending.size() == 0)
            return true;
        _flushing = 1;
        // Packets added while this batch is written go into the swapped-in block.
        _sending.swap(_pending);
        taken = _count;
    }
    const bool sent = _inner->sendData(_sending.data(), _sending.size(), io, context);
    CLightLockGuard guard(_lock);
    _flushing = 0;
    // Subtracting keeps the packets added during the write counted: with 5 taken and 2 added
    // meanwhile, 7 drops to 2.
    _count -= taken;
    _sending.clear();
    return sent;
}

bool CNxfGroupProtocol::needFlush(int64_t elapsedMsec) {
    return _flushInterval > 0 && _flushInterval < elapsedMsec;
}

int32_t CNxfGroupProtocol::getFrameCount() const {
    return _inner->getFrameCount();
}

void CNxfGroupProtocol::consumeFrameCount(int32_t n) {
    _inner->consumeFrameCount(n);
}

bool CNxfGroupProtocol::handlePacket(const char* bytes, int32_t length, void* context) {
    auto* target = static_cast<IBusinessHandler*>(context);
    if (!target)
        return false;
    try {
        int32_t used = 0;
        while (used < length) {
            uint32_t size = uint8_t(bytes[used++]);
            if (size == 0xFF) {
                if (length - used < 4)
                    return false;
                size = readSize32(bytes + used);
                used += 4;
            }
            // Compared before the casts below, so a size reaching past the frame is never handed
            // on.
            if (uint32_t(length - used) < size)
                return false;
            if (!target->handlePacket(bytes + used, int32_t(size), nullptr))
                return false;
            used += int32_t(size);
        }
    } catch (...) {
        // Whatever the packet's handler raises ends the connection, not the poll.
        return false;
    }
    return true;
}

} // namespace nxf
