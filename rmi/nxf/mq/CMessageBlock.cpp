/*
 * Converts a pushed message block to and from the wire: an id, two key lists, then an optional
 * typed body with an optional pair. Writing and reading go through the fields in the same order,
 * so a change to one side needs the same change on the other. For a body, the type number comes
 * first; reading uses it to get a new body from CMessageManager, which then reads its own fields.
 */
#include "nxf/mq/CMessageBlock.h"

#include "nxf/base/ExceptionCodes.h"
#include "nxf/memory/CObjectPool.h"
#include "nxf/mq/CMessageManager.h"
#include "nxf/serialize/CSerializeStream.h"

namespace nxf {

namespace {

// The count goes first because readKeys relies on it to know how many keys follow; an empty list
// is a zero count alone.
void writeKeys(CSerializeStream& stream, const std::vector<SMessageKey>& keys) {
    stream.writeSize(uint32_t(keys.size()));
    for (const SMessageKey& key : keys) {
        stream.write(byte(key.part1));
        stream.write(key.part2);
        stream.write(byte(key.part3));
        stream.write(key.part4);
    }
}

std::vector<SMessageKey> readKeys(CSerializeStream& stream) {
    // No reserve by the count read: a forged count must run out of bytes, not of memory.
    std::vector<SMessageKey> keys;
    for (uint32_t n = stream.readSize(); n > 0; --n) {
        SMessageKey key;
        byte part;
        stream.read(part);
        key.part1 = part;
        stream.read(key.part2);
        stream.read(part);
        key.part3 = part;
        stream.read(key.part4);
        keys.push_back(key);
    }
    return keys;
}

} // namespace

CMessageBlock::~CMessageBlock() {
    try {
        // Null gives back a kept stream; an exception must not leave a destructor, so one thrown
        // here is swallowed.
        setStream(nullptr);
    } catch (...) {
    }
}

void CMessageBlock::setStream(CSerializeStream* stream) {
    // Setting the stream already held must not return it to the pool while the block still points
    // to it.
    if (_stream == stream)
        return;
    CSerializeStream* old = _stream;
    _stream = stream;
    if (old)
        CObjectPool<CSerializeStream>::instance().giveBack(old);
}

void CMessageBlock::write(CSerializeStream& stream) const {
    stream.setUseBitMark(false);
    writeHeader(stream);
    stream.setUseBitMark(true);
    writeBody(stream);
}

void CMessageBlock::writeHeader(CSerializeStream& stream) const {
    stream.writeSize(uint32_t(messageId));
    writeKeys(stream, keys);
    writeKeys(stream, targets);
}

void CMessageBlock::writeBody(CSerializeStream& stream) const {
    if (!body) {
        stream.write(byte(0));
        return;
    }
    stream.write(body->type());
    body->write(stream);
    // The flag byte tells readBody whether two integers follow: a pair of 3 and 7 is written as 1,
    // 3, 7.
    if (body->pair) {
        stream.write(byte(1));
        stream.write(body->pair->first);
        stream.write(body->pair->second);
    } else {
        stream.write(byte(0));
    }
}

void CMessageBlock::read(CSerializeStream& stream) {
    stream.setUseBitMark(false);
    readHeader(stream);
    stream.setUseBitMark(true);
    readBody(stream);
}

void CMessageBlock::readHeader(CSerializeStream& stream) {
    messageId = int32_t(stream.readSize());
    keys = readKeys(stream);
    targets = readKeys(stream);
}

void CMessageBlock::readBody(CSerializeStream& stream) {
    int32_t type = 0;
    stream.read(type);
    if (type == 0) {
        body.reset();
        return;
    }
    CHandle<IMessageBody> made = CMessageManager::instance()->create(type);
    if (!made)
        throw CException(kTextMessageTypeNotFound, kCodeMessageTypeNotFound);
    made->read(stream);
    byte hasPair = 0;
    stream.read(hasPair);
    if (hasPair) {
        made->pair = new CMessagePair;
        stream.read(made->pair->first);
        stream.read(made->pair->second);
    }
    // Assigned last, so the block keeps its earlier body when one of the reads above throws.
    body = made;
}

} // namespace nxf
