/*
 * Checks the frame protocol byte by byte in memory, without a socket. A frame is one flag byte, a
 * four-byte little-endian length and the payload. Reading tests push bytes through handleData,
 * which returns the number consumed or -1, and look at the packets the recording handler kept.
 * Writing tests call sendData and compare the recorded writes, including the text header that the
 * gateway variant puts before its first frame. The last test checks which settings a clone takes
 * over and which state it starts without.
 */
#include "ProtocolTestSupport.h"

#include "nxf/protocol/CNxfProtocol.h"
#include "nxf/protocol/CTGWNxfProtocol.h"

#include <gtest/gtest.h>

#include <memory>

using namespace nxf;

namespace {

// 524288 bytes, used as both the receive and the send limit; it counts the payload, not the five
// header bytes.
constexpr int32_t kMax = 0x80000;

// The caller owns the result.
CNxfProtocol* plainProtocol() {
    return new CNxfProtocol(kMax, kMax, false, 4096, false);
}

struct FrameReader {
    std::unique_ptr<CNxfProtocol> protocol{plainProtocol()};
    RecordingBusiness business;
    RecordingIO io;

    int feed(const std::string& bytes) {
        // The address of io doubles as the context, which lets a test see that the pointer reaches
        // the packet handler unchanged.
        return protocol->handleData(bytes.data(), int32_t(bytes.size()), &business, &io, &io);
    }
};

TEST(FrameProtocolTest, OneFrameWholeOrByteByByteGivesOnePacket) {
    // Flag 10, length 03 00 00 00 = 3, then three payload bytes: 5 + 3 = 8 consumed.
    const std::string bytes = hexBytes("10 03 00 00 00 41 42 43");
    FrameReader whole;
    EXPECT_EQ(whole.feed(bytes), 8);
    EXPECT_EQ(whole.business.packets, std::vector<std::string>{"ABC"});
    EXPECT_EQ(whole.business.contexts, std::vector<void*>{&whole.io});

    FrameReader pieces;
    // Bytes of an unfinished frame count as consumed, so the caller must not offer them again.
    for (char c : bytes)
        EXPECT_EQ(pieces.feed(std::string(1, c)), 1);
    EXPECT_EQ(pieces.business.packets, std::vector<std::string>{"ABC"});
    EXPECT_EQ(pieces.protocol->getFrameCount(), 1);
}

TEST(FrameProtocolTest, EveryCutOfAFrameSequenceGivesTheSamePackets) {
    // The frames take 8 + 5 + 305 + 8 = 326 bytes, so the cuts fall inside headers, inside
    // payloads and on frame borders.
    const std::string stream =
        frameBytes("ABC") + frameBytes("", 0x20) + frameBytes(patternBytes(300)) + frameBytes("xyz", 0x20);
    const std::vector<std::string> wanted{"ABC", "", patternBytes(300), "xyz"};
    for (size_t first = 1; first < stream.size(); ++first) {
        // The middle piece is one byte, seven bytes (longer than a header) or all the rest. In the
        // last case the third feed is an empty read, which must not add a packet.
        for (size_t second : {first + 1, first + 7, stream.size()}) {
            if (second > stream.size())
                continue;
            FrameReader reader;
            reader.feed(stream.substr(0, first));
            reader.feed(stream.substr(first, second - first));
            reader.feed(stream.substr(second));
            ASSERT_EQ(reader.business.packets, wanted) << "cut at " << first << " and " << second;
            ASSERT_EQ(reader.protocol->getFrameCount(), 4);
        }
    }
}

TEST(FrameProtocolTest, EmptyPayloadAndTwoFramesInOneRead) {
    FrameReader reader;
    EXPECT_EQ(reader.feed(hexBytes("20 00 00 00 00")), 5);
    EXPECT_EQ(reader.business.packets, std::vector<std::string>{""});

    // 6 + 7 = 13: both frames are handled in one call, not just the first.
    EXPECT_EQ(reader.feed(frameBytes("A") + frameBytes("BC")), 13);
    EXPECT_EQ(reader.business.packets, (std::vector<std::string>{"", "A", "BC"}));
    EXPECT_EQ(reader.protocol->getFrameCount(), 3);
}

TEST(FrameProtocolTest, RefusesFlagsOtherThan10And20) {
    // 0x11 and 0x30 contain accepted bits, so the whole byte has to match. One byte is enough for
    // the refusal; the length is not awaited.
    for (uint8_t flag : {0x00, 0x01, 0x11, 0x21, 0x30, 0xFF}) {
        FrameReader reader;
        EXPECT_EQ(reader.feed(std::string(1, char(flag))), -1) << int(flag);
        // The next frame's flag is checked too.
        FrameReader second;
        // The result is -1 for the whole read although "A" was already handed over, so a refusal
        // does not undo earlier packets.
        EXPECT_EQ(second.feed(frameBytes("A") + std::string(1, char(flag))), -1) << int(flag);
        EXPECT_EQ(second.business.packets, std::vector<std::string>{"A"});
    }
}

TEST(FrameProtocolTest, LengthLimitIsInclusiveAndCheckedOnTheHeader) {
    FrameReader largest;
    const std::string payload = patternBytes(kMax);
    const std::string frame = frameBytes(payload);
    // The header is taken alone, then 1000 payload bytes, then the remaining 523288 of 524293. No
    // packet may appear before the last piece.
    EXPECT_EQ(largest.feed(frame.substr(0, 5)), 5);
    EXPECT_EQ(largest.feed(frame.substr(5, 1000)), 1000);
    EXPECT_TRUE(largest.business.packets.empty());
    EXPECT_EQ(largest.feed(frame.substr(1005)), int(frame.size() - 1005));
    ASSERT_EQ(largest.business.packets.size(), 1u);
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of half a megabyte.
    EXPECT_TRUE(largest.business.packets[0] == payload);

    FrameReader tooLong;
    // 01 00 08 00 is 0x80001, one above the limit. Four bytes pass because the length is still
    // incomplete; the fifth brings the refusal before any payload arrives.
    const std::string header = hexBytes("10 01 00 08 00");
    EXPECT_EQ(tooLong.feed(header.substr(0, 4)), 4);
    EXPECT_EQ(tooLong.feed(header.substr(4)), -1);
    FrameReader huge;
    // Out of range whether the length is read as -1 or as 4294967295.
    EXPECT_EQ(huge.feed(hexBytes("10 FF FF FF FF")), -1);
}

TEST(FrameProtocolTest, HandlerRefusalOrMissingHandlersRefuseTheRead) {
    FrameReader reader;
    // Counted from 0: "A" is accepted, "B" is refused and not recorded, and "C" is never offered.
    reader.business.refuseAt = 1;
    EXPECT_EQ(reader.feed(frameBytes("A") + frameBytes("B") + frameBytes("C")), -1);
    EXPECT_EQ(reader.business.packets, std::vector<std::string>{"A"});

    std::unique_ptr<CNxfProtocol> protocol(plainProtocol());
    RecordingBusiness business;
    RecordingIO io;
    const std::string frame = frameBytes("A");
    EXPECT_EQ(protocol->handleData(frame.data(), int32_t(frame.size()), nullptr, &io, nullptr), -1);
    EXPECT_EQ(protocol->handleData(frame.data(), int32_t(frame.size()), &business, nullptr, nullptr), -1);
}

TEST(FrameProtocolTest, ResetForgetsAHalfReadHeader) {
    FrameReader reader;
    reader.feed(hexBytes("10 03 00"));
    // Three kept bytes and the first two of the next feed form 10 03 00 00 00, so the length is 3
    // and ABC completes the frame. Reset therefore does not drop bytes already read.
    reader.protocol->reset();
    // The kept bytes are read again as a new header.
    EXPECT_EQ(reader.feed(hexBytes("00 00 41 42 43")), 5);
    EXPECT_EQ(reader.business.packets, std::vector<std::string>{"ABC"});
}

TEST(FrameProtocolTest, FrameCountIsConsumedDownToZero) {
    FrameReader reader;
    reader.feed(frameBytes("A") + frameBytes("B") + frameBytes("C"));
    reader.protocol->consumeFrameCount(2);
    EXPECT_EQ(reader.protocol->getFrameCount(), 1);
    // Consuming 5 of 1 stops at 0 instead of going negative.
    reader.protocol->consumeFrameCount(5);
    EXPECT_EQ(reader.protocol->getFrameCount(), 0);
    reader.feed(frameBytes("D"));
    // A negative amount clears the count: it goes from 1 to 0, where plain subtraction would give
    // 2.
    reader.protocol->consumeFrameCount(-1);
    EXPECT_EQ(reader.protocol->getFrameCount(), 0);
}

TEST(FrameProtocolTest, WriterSendsOneFrameInOneWrite) {
    std::unique_ptr<CNxfProtocol> protocol(plainProtocol());
    RecordingIO io;
    // Only its address matters, as a context to recognise in the recorded write.
    int context = 0;
    EXPECT_TRUE(protocol->sendData("ABC", 3, &io, &context));
    // Null data is accepted with length 0 and gives a bare header.
    EXPECT_TRUE(protocol->sendData(nullptr, 0, &io, nullptr));
    ASSERT_EQ(io.writes.size(), 2u);
    EXPECT_EQ(io.writes[0], hexBytes("10 03 00 00 00 41 42 43"));
    EXPECT_EQ(io.writes[1], hexBytes("10 00 00 00 00"));
    EXPECT_EQ(io.contexts[0], &context);
    EXPECT_EQ(protocol->getType(), CProtocol::kTypeFrame);
}

TEST(FrameProtocolTest, WriterAcceptsTheLimitAndRefusesBeyondItUnwritten) {
    std::unique_ptr<CNxfProtocol> protocol(plainProtocol());
    RecordingIO io;
    // One byte longer than the limit, so the call with kMax + 1 still points at valid memory.
    const std::string payload = patternBytes(kMax + 1);
    EXPECT_TRUE(protocol->sendData(payload.data(), kMax, &io, nullptr));
    ASSERT_EQ(io.writes.size(), 1u);
    EXPECT_EQ(io.writes[0].size(), size_t(kMax + 5));
    EXPECT_EQ(io.writes[0].substr(0, 5), hexBytes("10 00 00 08 00"));

    EXPECT_FALSE(protocol->sendData(payload.data(), kMax + 1, &io, nullptr));
    EXPECT_FALSE(protocol->sendData(payload.data(), -1, &io, nullptr));
    EXPECT_FALSE(protocol->sendData("A", 1, nullptr, nullptr));
    // The count is unchanged, so each refusal came before anything was written.
    EXPECT_EQ(io.writes.size(), 1u);
}

TEST(FrameProtocolTest, FailedWriteIsReported) {
    std::unique_ptr<CNxfProtocol> protocol(plainProtocol());
    RecordingIO io;
    io.fail = true;
    EXPECT_FALSE(protocol->sendData("A", 1, &io, nullptr));
}

TEST(FrameProtocolTest, GatewayHeaderGoesOnceInTheFirstWrite) {
    CTGWNxfProtocol protocol(kMax, kMax, false, 4096, true);
    protocol.setForwardHost("h:1");
    RecordingIO io;
    EXPECT_TRUE(protocol.sendData("A", 1, &io, nullptr));
    EXPECT_TRUE(protocol.sendData("B", 1, &io, nullptr));
    ASSERT_EQ(io.writes.size(), 2u);
    const std::string header = "tgw_l7_forward\r\nHost: h:1\r\n\r\n";
    // 16 bytes for the first line, 11 for the host line and 2 for the blank line.
    EXPECT_EQ(header.size(), 29u);
    EXPECT_EQ(io.writes[0], header + frameBytes("A"));
    EXPECT_EQ(io.writes[1], frameBytes("B"));

    // A failed first write still spends the header; a refused send does not.
    CTGWNxfProtocol failing(kMax, kMax, false, 4096, true);
    failing.setForwardHost("h:1");
    RecordingIO broken;
    // The bad length is rejected before the header is used up, so the header is still due when the
    // next send fails.
    EXPECT_FALSE(failing.sendData("A", -1, &broken, nullptr));
    EXPECT_TRUE(broken.writes.empty());
    broken.fail = true;
    EXPECT_FALSE(failing.sendData("A", 1, &broken, nullptr));
    broken.fail = false;
    EXPECT_TRUE(failing.sendData("B", 1, &broken, nullptr));
    EXPECT_EQ(broken.writes.back(), frameBytes("B"));
}

TEST(FrameProtocolTest, ClonesKeepSettingsWithAFreshState) {
    // The second argument is the send limit: the clone passes 1 byte and refuses 17.
    CTGWNxfProtocol gateway(kMax, 16, false, 4096, true);
    gateway.setForwardHost("game.example:7000");
    // Cloned and used through the base type, yet the copy still writes the gateway header.
    std::unique_ptr<CNxfProtocol> copy(gateway.clone());
    RecordingIO io;
    EXPECT_TRUE(copy->sendData("A", 1, &io, nullptr));
    EXPECT_EQ(io.writes[0], "tgw_l7_forward\r\nHost: game.example:7000\r\n\r\n" + frameBytes("A"));
    EXPECT_FALSE(copy->sendData(std::string(17, 'x').data(), 17, &io, nullptr));
    // Each clone sends the header once of its own.
    std::unique_ptr<CNxfProtocol> second(gateway.clone());
    EXPECT_TRUE(second->sendData("B", 1, &io, nullptr));
    EXPECT_EQ(io.writes.back().substr(0, 14), "tgw_l7_forward");

    FrameReader reader;
    // Leaves three header bytes waiting in the original. Had the clone taken them over, the frame
    // for "Z" would be read from the wrong offset.
    reader.feed(hexBytes("10 03 00"));
    std::unique_ptr<CNxfProtocol> fresh(reader.protocol->clone());
    RecordingBusiness business;
    const std::string frame = frameBytes("Z");
    EXPECT_EQ(fresh->handleData(frame.data(), int32_t(frame.size()), &business, &io, nullptr), 6);
    EXPECT_EQ(business.packets, std::vector<std::string>{"Z"});
    EXPECT_EQ(fresh->getFrameCount(), 1);
    EXPECT_EQ(fresh->maxRecvLength(), kMax);
}

} // namespace
