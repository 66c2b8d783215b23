/*
 * Checks the group protocol, which packs many small packets into the payload of one frame and
 * splits them again on arrival. sendData appends an entry, a length followed by the packet, to a
 * waiting batch; the batch leaves through the inner frame protocol on flush, or earlier when the
 * size or count limit is reached. On the way in, the inner protocol rebuilds the frame and the
 * group hands its entries to the business handler in order. The tests compare exact writes and
 * follow what happens to the batch on failures, refusals and nested calls.
 */
#include "ProtocolTestSupport.h"

#include "nxf/base/CException.h"
#include "nxf/protocol/CNxfGroupProtocol.h"
#include "nxf/protocol/CNxfProtocol.h"
#include "nxf/protocol/CTGWNxfProtocol.h"

#include <gtest/gtest.h>

#include <memory>

using namespace nxf;

namespace {

// 262144 bytes trigger a flush, while a frame may hold 524288. The gap leaves room for the entry
// that crosses the group limit.
constexpr int32_t kGroup = 0x40000;
constexpr int32_t kFrame = 0x80000;

// The stack every session connection uses: a group over a plain frame protocol.
std::unique_ptr<CNxfGroupProtocol> clientGroup() {
    return std::make_unique<CNxfGroupProtocol>(kGroup, new CNxfProtocol(kFrame, kFrame, false, 4096, false),
                                               0, 0);
}

bool send(CNxfGroupProtocol& group, const std::string& packet, RecordingIO& io) {
    return group.sendData(packet.data(), int32_t(packet.size()), &io, nullptr);
}

int feed(CNxfGroupProtocol& group, const std::string& bytes, RecordingBusiness& business, RecordingIO& io) {
    return group.handleData(bytes.data(), int32_t(bytes.size()), &business, &io, nullptr);
}

TEST(GroupProtocolTest, PacketsWaitForTheFlushAndLeaveAsOneFrame) {
    auto group = clientGroup();
    RecordingIO io;
    EXPECT_TRUE(send(*group, "ABC", io));
    EXPECT_TRUE(send(*group, patternBytes(300), io));
    EXPECT_TRUE(io.writes.empty());
    EXPECT_TRUE(group->flush(&io, nullptr));
    ASSERT_EQ(io.writes.size(), 1u);
    // A short entry has a one-byte length, here 03. The long one has FF and then four
    // little-endian bytes: 2C 01 00 00 = 0x12C = 300.
    EXPECT_EQ(io.writes[0], frameBytes(hexBytes("03 41 42 43 FF 2C 01 00 00") + patternBytes(300)));
    // Nothing pending: no write.
    EXPECT_TRUE(group->flush(&io, nullptr));
    EXPECT_EQ(io.writes.size(), 1u);
    EXPECT_EQ(group->getType(), CProtocol::kTypeGroup);
}

TEST(GroupProtocolTest, AFullGroupGoesOutAtOnce) {
    auto group = clientGroup();
    RecordingIO io;
    const std::string packet = patternBytes(0x10000);
    // Three entries make 3 * 65541 = 196623 bytes, still below the limit of 262144.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(send(*group, packet, io));
    EXPECT_TRUE(io.writes.empty());
    // The fourth entry brings the group to 4 * (5 + 0x10000) bytes, past 0x40000.
    EXPECT_TRUE(send(*group, packet, io));
    ASSERT_EQ(io.writes.size(), 1u);
    EXPECT_EQ(io.writes[0].size(), size_t(5 + 4 * (5 + 0x10000)));
    EXPECT_EQ(group->pendingSize(), 0);
}

TEST(GroupProtocolTest, CountLimitFlushesBeforeTheNextPacket) {
    CNxfGroupProtocol group(kGroup, nullptr, 2, 0);
    RecordingIO io;
    EXPECT_TRUE(send(group, "A", io));
    EXPECT_TRUE(io.writes.empty());
    // The second packet reaches the limit of 2 and takes the batch out with it. "C" then starts a
    // new count and waits.
    EXPECT_TRUE(send(group, "B", io));
    ASSERT_EQ(io.writes.size(), 1u);
    EXPECT_EQ(io.writes[0], frameBytes(hexBytes("01 41 01 42")));
    EXPECT_TRUE(send(group, "C", io));
    EXPECT_EQ(io.writes.size(), 1u);
    // The default inner protocol allows frames of twice the group size.
    EXPECT_EQ(group.inner()->maxSendLength(), 2 * kGroup);
}

TEST(GroupProtocolTest, FailedFlushDropsItsBatchOnly) {
    auto group = clientGroup();
    RecordingIO io;
    send(*group, "A", io);
    io.fail = true;
    // The batch is given up when its write fails: the later flush carries "B" alone, so a caller
    // cannot retry "A" by flushing again.
    EXPECT_FALSE(group->flush(&io, nullptr));
    io.fail = false;
    send(*group, "B", io);
    EXPECT_TRUE(group->flush(&io, nullptr));
    EXPECT_EQ(io.writes.back(), frameBytes(hexBytes("01 42")));
}

TEST(GroupProtocolTest, PacketAddedDuringAFlushGoesWithTheNextOne) {
    auto group = clientGroup();
    RecordingIO io;
    send(*group, "A", io);
    // Runs while the frame with "A" is being written. The new packet must neither join that frame
    // nor be cleared along with it.
    io.duringWrite = [&] {
        EXPECT_TRUE(send(*group, "B", io));
        // A flush inside the running one sends nothing.
        EXPECT_TRUE(group->flush(&io, nullptr));
    };
    EXPECT_TRUE(group->flush(&io, nullptr));
    ASSERT_EQ(io.writes.size(), 1u);
    EXPECT_EQ(io.writes[0], frameBytes(hexBytes("01 41")));
    EXPECT_TRUE(group->flush(&io, nullptr));
    ASSERT_EQ(io.writes.size(), 2u);
    EXPECT_EQ(io.writes[1], frameBytes(hexBytes("01 42")));
}

TEST(GroupProtocolTest, LargestPacketFitsOneFrameAndLargerIsRefusedAlone) {
    auto group = clientGroup();
    RecordingIO io;
    send(*group, "A", io);
    // An entry of exactly one frame: the waiting batch goes first, then the packet alone.
    const std::string largest = patternBytes(kFrame - 5);
    EXPECT_TRUE(send(*group, largest, io));
    ASSERT_EQ(io.writes.size(), 2u);
    EXPECT_EQ(io.writes[0], frameBytes(hexBytes("01 41")));
    EXPECT_EQ(io.writes[1].size(), size_t(5 + kFrame));
    EXPECT_TRUE(io.writes[1] == frameBytes(groupEntry(largest)));

    send(*group, "B", io);
    // One byte more makes an entry of 524289, which no frame can hold. It is refused without
    // flushing "B", so the write count stays at 2.
    const std::string tooLarge = patternBytes(kFrame - 4);
    EXPECT_FALSE(send(*group, tooLarge, io));
    EXPECT_FALSE(group->sendData("x", -1, &io, nullptr));
    EXPECT_FALSE(group->sendData("x", 1, nullptr, nullptr));
    EXPECT_EQ(io.writes.size(), 2u);
    // The packet waiting beside the refused ones is intact.
    EXPECT_TRUE(group->flush(&io, nullptr));
    EXPECT_EQ(io.writes.back(), frameBytes(hexBytes("01 42")));
}

TEST(GroupProtocolTest, ReaderSplitsEntriesInOrder) {
    auto group = clientGroup();
    RecordingIO io;
    RecordingBusiness business;
    // The empty entry produces an empty packet, whereas the frame without payload produces none.
    const std::string stream =
        frameBytes(groupEntry("ABC") + groupEntry("") + groupEntry(patternBytes(300))) + frameBytes("") +
        frameBytes(groupEntry("Z"));
    for (char c : stream)
        ASSERT_EQ(feed(*group, std::string(1, c), business, io), 1);
    EXPECT_EQ(business.packets, (std::vector<std::string>{"ABC", "", patternBytes(300), "Z"}));
    for (void* context : business.contexts)
        EXPECT_EQ(context, nullptr);
    // Counts frames, not packets: three frames carried the four packets, and the empty one is
    // included.
    EXPECT_EQ(group->getFrameCount(), 3);
    group->consumeFrameCount(1);
    EXPECT_EQ(group->getFrameCount(), 2);
}

TEST(GroupProtocolTest, MalformedEntriesAndHandlerFailuresRefuseTheFrame) {
    // An index of -1 means the handler never refuses or never throws; handled lists the packets
    // delivered before the failure.
    struct Case {
        const char* name;
        std::string payload;
        int refuseAt;
        int throwAt;
        std::vector<std::string> handled;
    };
    // The frames themselves are well formed; the fault lies in the entries. FF 05 00 has two of
    // the four length bytes, 05 41 42 promises five bytes but has two, and FF FF FF FF after the
    // marker reads as -1.
    const std::vector<Case> cases = {
        {"int cut short", hexBytes("FF 05 00"), -1, -1, {}},
        {"entry past the end", groupEntry("A") + hexBytes("05 41 42"), -1, -1, {"A"}},
        {"negative long size", hexBytes("FF FF FF FF FF 41"), -1, -1, {}},
        {"handler refuses", groupEntry("A") + groupEntry("B") + groupEntry("C"), 1, -1, {"A"}},
        {"handler throws", groupEntry("A") + groupEntry("B"), -1, 1, {"A"}},
    };
    for (const Case& c : cases) {
        auto group = clientGroup();
        RecordingIO io;
        RecordingBusiness business;
        business.refuseAt = c.refuseAt;
        business.throwAt = c.throwAt;
        // Entries are delivered while the payload is being split, so those before the bad one stay
        // delivered although the read returns -1.
        EXPECT_EQ(feed(*group, frameBytes(c.payload), business, io), -1) << c.name;
        EXPECT_EQ(business.packets, c.handled) << c.name;
    }

    // An exception of the engine's own type is caught as well.
    class Throwing : public IBusinessHandler {
    public:
        // The exception must end in a -1 result and not travel on into the code that feeds the
        // bytes.
        bool handlePacket(const char*, int32_t, void*) override { throw CException("bad", 10008); }
    } throwing;
    auto group = clientGroup();
    RecordingIO io;
    const std::string frame = frameBytes(groupEntry("A"));
    EXPECT_EQ(group->handleData(frame.data(), int32_t(frame.size()), &throwing, &io, nullptr), -1);
}

TEST(GroupProtocolTest, GroupsRoundTripThroughAGateway) {
    auto* inner = new CTGWNxfProtocol(kFrame, kFrame, false, 4096, true);
    inner->setForwardHost("h:1");
    CNxfGroupProtocol sender(kGroup, inner, 0, 0);
    // The clone must also bring along the inner gateway protocol with its forward host, or the
    // header below would be absent.
    std::unique_ptr<CNxfGroupProtocol> clone(sender.clone());
    RecordingIO io;
    // 254 and 255 lie on either side of the marker: a length byte of 255 would be FF itself, so
    // that size needs the long form.
    for (const std::string& packet :
         {std::string("one"), patternBytes(254), patternBytes(255), std::string()})
        ASSERT_TRUE(clone->sendData(packet.data(), int32_t(packet.size()), &io, nullptr));
    ASSERT_TRUE(clone->flush(&io, nullptr));
    const std::string header = "tgw_l7_forward\r\nHost: h:1\r\n\r\n";
    ASSERT_EQ(io.writes.size(), 1u);
    ASSERT_EQ(io.writes[0].substr(0, header.size()), header);

    auto receiver = clientGroup();
    RecordingBusiness business;
    // The header is cut off first because the receiver's plain inner protocol expects a frame flag
    // as its first byte.
    EXPECT_GT(feed(*receiver, io.writes[0].substr(header.size()), business, io), 0);
    EXPECT_EQ(business.packets, (std::vector<std::string>{"one", patternBytes(254), patternBytes(255), ""}));
}

TEST(GroupProtocolTest, NeedFlushOnlyWithAnInterval) {
    auto group = clientGroup();
    EXPECT_FALSE(group->needFlush(1000000));
    CNxfGroupProtocol timed(kGroup, nullptr, 0, 50);
    // The interval has to be exceeded, not just reached: 50 is too early, 51 is due. With interval
    // 0 even 1000000 does not ask for a flush.
    EXPECT_FALSE(timed.needFlush(50));
    EXPECT_TRUE(timed.needFlush(51));
}

} // namespace
