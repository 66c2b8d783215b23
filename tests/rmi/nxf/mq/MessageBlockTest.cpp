/*
 * Checks the wire form of CMessageBlock: a header with id, keys and targets, then an optional
 * body. Bodies are recreated from prototypes that CMessageManager keeps by type, so a type has to
 * be registered before a block carrying it is read. CSerializeStream keeps its mask apart from the
 * data, and toPacket joins the two into what read() expects. The last test covers the pooled
 * stream that a block can hold on to.
 */
#include "nxf/base/ExceptionCodes.h"
#include "nxf/memory/CObjectPool.h"
#include "nxf/mq/CMessageBlock.h"
#include "nxf/mq/CMessageManager.h"
#include "nxf/serialize/CSerializeStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace nxf;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const CBytesBuffer& buffer) {
    const auto* data = reinterpret_cast<const uint8_t*>(buffer.data());
    return Bytes(data, data + buffer.size());
}

void appendBytes(CSerializeStream& stream, const Bytes& bytes) {
    stream.append(bytes.data(), int32_t(bytes.size()));
}

SMessageKey key(uint8_t a, int16_t b, uint8_t c, int32_t d) {
    SMessageKey k;
    k.part1 = a;
    k.part2 = b;
    k.part3 = c;
    k.part4 = d;
    return k;
}

// One header in both forms; the test writes the fields to get the bytes, then parses the bytes to
// get the fields.
struct HeaderCase {
    int32_t id;
    std::vector<SMessageKey> keys;
    std::vector<SMessageKey> targets;
    Bytes wire;
};

TEST(MessageBlock, HeadersWriteAndParseTheirWireBytes) {
    // The id takes one byte when small; 300 is written as 0xFF and four little-endian bytes, 2C 01
    // 00 00. A count precedes each of the two lists, and a key takes 1 + 2 + 1 + 4 bytes, so the
    // part2 value -2 appears as FE FF.
    const std::vector<HeaderCase> cases = {
        {3, {}, {}, {0x03, 0x00, 0x00}},
        {300, {}, {}, {0xFF, 0x2C, 0x01, 0x00, 0x00, 0x00, 0x00}},
        {3, {key(1, 2, 3, 4)}, {}, {0x03, 0x01, 0x01, 0x02, 0x00, 0x03, 0x04, 0x00, 0x00, 0x00, 0x00}},
        {0,
         {},
         {key(1, 2, 3, 4), key(0xFF, -2, 0, -1)},
         {0x00, 0x00, 0x02, 0x01, 0x02, 0x00, 0x03, 0x04, 0x00, 0x00, 0x00, 0xFF, 0xFE, 0xFF, 0x00, 0xFF,
          0xFF, 0xFF, 0xFF}},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.id);
        CMessageBlock block;
        block.messageId = c.id;
        block.keys = c.keys;
        block.targets = c.targets;
        CSerializeStream out;
        block.writeHeader(out);
        EXPECT_EQ(bytesOf(out), c.wire);

        CSerializeStream in;
        appendBytes(in, c.wire);
        CMessageBlock parsed;
        parsed.readHeader(in);
        EXPECT_EQ(parsed.messageId, c.id);
        EXPECT_EQ(parsed.keys, c.keys);
        EXPECT_EQ(parsed.targets, c.targets);
        // Nothing may be left over, or a body behind the header would be read from the wrong
        // place.
        EXPECT_EQ(in.readableSize(), 0);
    }
}

TEST(MessageBlock, AShortHeaderRaisesTheStreamsException) {
    // One key announced, three of its nine bytes present.
    CSerializeStream in;
    appendBytes(in, {0x03, 0x01, 0x01, 0x02, 0x00});
    CMessageBlock block;
    try {
        block.readHeader(in);
        FAIL() << "no exception";
    } catch (const CSerializeException& e) {
        EXPECT_EQ(e.code, 10008);
    }
}

TEST(MessageBlock, AForgedKeyCountRunsOutOfBytesNotMemory) {
    CSerializeStream in;
    // The 0xFF escape is followed by 0x7FFFFFFF, a count of 2147483647 keys with no key bytes
    // behind it. Parsing has to stop at the missing bytes and not reserve room for the count.
    appendBytes(in, {0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
    CMessageBlock block;
    EXPECT_THROW(block.readHeader(in), CSerializeException);
}

// A packet as the wire carries it: [mask length][mask][data].
void toPacket(CSerializeStream& written, CSerializeStream& packet) {
    // Has to come first: bits still pending would be missing from the mask and its size.
    written.flushMarkBits();
    packet.writeSize(uint32_t(written.maskSize()));
    packet.append(written.maskData(), written.maskSize());
    packet.append(written.data(), written.size());
    packet.parpareToRead();
}

TEST(MessageBlock, ABlockWithoutBodyCostsOneMaskBit) {
    CMessageBlock block;
    block.messageId = 3;
    CSerializeStream out;
    block.write(out);
    EXPECT_EQ(bytesOf(out), (Bytes{0x03, 0x00, 0x00}));
    out.flushMarkBits();
    EXPECT_EQ(out.maskSize(), 1);
    // The first bit goes to the top of the mask byte, hence 0x80; the data itself holds just the
    // three header bytes.
    EXPECT_EQ(uint8_t(out.maskData()[0]), 0x80);

    CSerializeStream packet;
    toPacket(out, packet);
    CMessageBlock parsed;
    parsed.body = CHandle<IMessageBody>(); // stays empty
    parsed.read(packet);
    EXPECT_EQ(parsed.messageId, 3);
    EXPECT_FALSE(parsed.body);
}

class TextBody : public IMessageBody {
public:
    void write(CSerializeStream& stream) const override {
        stream.write(value);
        stream.write(text);
    }
    void read(CSerializeStream& stream) override {
        stream.read(value);
        stream.read(text);
    }
    // Returns an empty body, not a copy; that is enough because read() fills in both fields.
    IMessageBody* clone() const override { return new TextBody; }
    // Must match the number the fixture registers, since the type read from the wire selects the
    // prototype.
    int32_t type() const override { return 7; }
    int32_t value = 0;
    std::string text;
};

class MessageBodyTest : public ::testing::Test {
protected:
    MessageBodyTest() {
        CMessageManager::instance()->registerPrototype(7, CHandle<IMessageBody>(new TextBody));
    }
    // The manager outlives the test, so an empty handle takes the prototype's place again.
    ~MessageBodyTest() override {
        CMessageManager::instance()->registerPrototype(7, CHandle<IMessageBody>());
    }
};

TEST_F(MessageBodyTest, BodiesRoundTripThroughTheirRegisteredPrototype) {
    // TextBody neither writes nor reads its pair, so the second round shows that the block carries
    // it along with the body.
    for (bool withPair : {false, true}) {
        SCOPED_TRACE(withPair);
        CMessageBlock block;
        block.messageId = 12;
        CHandle<TextBody> body(new TextBody);
        body->value = 0;
        body->text = "hi";
        if (withPair) {
            body->pair = new CMessagePair;
            body->pair->first = 3;
        }
        block.body = body;
        CSerializeStream out, packet;
        block.write(out);
        toPacket(out, packet);

        CMessageBlock parsed;
        parsed.read(packet);
        ASSERT_TRUE(parsed.body);
        EXPECT_EQ(parsed.body->type(), 7);
        auto* read = dynamic_cast<TextBody*>(parsed.body.get());
        ASSERT_NE(read, nullptr);
        // The parsed body must be an object of its own, not the one that was sent.
        EXPECT_NE(read, body.get());
        EXPECT_EQ(read->value, 0);
        EXPECT_EQ(read->text, "hi");
        EXPECT_EQ(bool(read->pair), withPair);
        if (withPair) {
            EXPECT_EQ(read->pair->first, 3);
            EXPECT_EQ(read->pair->second, 0);
        }
        EXPECT_EQ(packet.readableSize(), 0);
    }
}

TEST(MessageBlock, ABodyTypeWithoutPrototypeIsRefused) {
    EXPECT_FALSE(CMessageManager::instance()->create(8));
    CSerializeStream in;
    // With marks off the type goes into the data alone, so readBody can read this stream without a
    // mask being packed in front.
    in.setUseBitMark(false);
    in.write(int32_t(8));
    CMessageBlock block;
    try {
        block.readBody(in);
        FAIL() << "no exception";
    } catch (const CException& e) {
        EXPECT_EQ(e.code, 10011);
        EXPECT_EQ(e.text, "exception mq message type not find");
    }
}

TEST(MessageBlock, AKeptStreamGoesBackToThePoolWithTheBlock) {
    auto& pool = CObjectPool<CSerializeStream>::instance();
    CSerializeStream* stream = pool.take();
    stream->write(int32_t(5));
    // Taken while the stream is out of the pool, so its return shows up as exactly one more.
    const size_t freeBefore = pool.freeCount();
    {
        CHandle<CMessageBlock> block(new CMessageBlock);
        block->setStream(stream);
        EXPECT_EQ(block->stream(), stream);
    }
    EXPECT_EQ(pool.freeCount(), freeBefore + 1);
    // The pool hands out the object returned last, which is why this must be the same stream.
    CSerializeStream* again = pool.take();
    EXPECT_EQ(again, stream);
    EXPECT_EQ(again->size(), 0); // cleared on the way back
    pool.giveBack(again);
}

} // namespace
