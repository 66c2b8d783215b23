/*
 * Feeds hand-built packets straight into a connection's handlePacket() and checks which callbacks
 * and handlers they reach. message() writes kind, header and body into one stream and encodes that
 * as a packet, and reply() uses it for an answer carrying one integer. Calls sent through a rig
 * are numbered from 1 in the order of sending, and a reply finds its callback by that number. The
 * last test needs no packet: its protocol fails the write, so the error comes from the sending
 * side.
 */
#include "nxf/base/ExceptionCodes.h"
#include "nxf/mq/IMessageHandler.h"
#include "rmi/nxe/EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace nxe_test;
using nxf::CHandle;

namespace {

// One message as it arrives: kind and header with the bit mark off, `body` after it.
std::string message(int kind, const std::function<void(nxf::CSerializeStream&)>& header,
                    const std::function<void(nxf::CSerializeStream&)>& body = nullptr) {
    nxf::CSerializeStream values;
    values.write(nxf::byte(kind));
    header(values);
    // Switched on between header and body: moving this call would change how one of the two is
    // written.
    values.setUseBitMark(true);
    if (body)
        body(values);
    nxf::CSerializeStream packet;
    nxe::COutgoing::encodePacket(values, packet);
    // The size is passed explicitly because a packet may contain zero bytes, which would cut a
    // plain C string short.
    return std::string(packet.data(), size_t(packet.size()));
}

std::string reply(int32_t requestId, int32_t value) {
    return message(
        1,
        [&](nxf::CSerializeStream& s) {
            s.write(requestId);
            s.write(nxf::byte(0));
        },
        [&](nxf::CSerializeStream& s) { s.write(value); });
}

class CountingHandler : public nxf::IMessageHandler {
public:
    void onMessage(const CHandle<nxf::CMessageBlock>&, nxf::CSerializeStream*) override { ++calls; }
    int calls = 0;
};

class ValueCallback : public RecordingCallback {
public:
    void onResponse(nxf::CSerializeStream& stream) override {
        int32_t value = 0;
        // Throws when the reply carries no value, so the push_back below is skipped for such a
        // reply.
        stream.read(value);
        values.push_back(value);
    }
    std::vector<int32_t> values;
};

bool handle(nxe::CRMIConnection& connection, const std::string& packet) {
    return connection.handlePacket(packet.data(), int32_t(packet.size()), nullptr);
}

} // namespace

TEST(Replies, PushedMessagesNeedTheFlagAndAnUnreadableHeaderIsDropped) {
    FakeClockReactor reactor;
    CHandle<CountingHandler> handler(new CountingHandler);
    nxe::CBigMessageQueue::instance()->registerHandler(5, handler);
    const std::string push = message(4, [](nxf::CSerializeStream& s) {
        s.writeSize(5);
        s.writeSize(0);
        s.writeSize(0);
    });

    // The same bytes are refused here and accepted by the rig's connection further down, so the
    // difference lies in the connection and not in the packet.
    CHandle<nxe::CRMIConnection> withoutFlag(new nxe::CRMIConnection(clientProtocol(), nullptr, 3));
    withoutFlag->setClient(true);
    EXPECT_FALSE(handle(*withoutFlag, push));
    EXPECT_EQ(handler->calls, 0);

    ClientRig rig(reactor);
    ASSERT_TRUE(rig.connection->onConnected());
    CHandle<ValueCallback> callback(new ValueCallback);
    rig.sendCall(3, callback);
    // A key list that claims a key it does not hold.
    const std::string cut = message(4, [](nxf::CSerializeStream& s) {
        s.writeSize(5);
        s.writeSize(1);
    });
    EXPECT_TRUE(handle(*rig.connection, cut));
    EXPECT_TRUE(handle(*rig.connection, push));
    EXPECT_TRUE(handle(*rig.connection, reply(1, 33)));
    // Two pushes, one call: the cut one made handlePacket() return true as well, but it stopped
    // short of the handler.
    EXPECT_EQ(handler->calls, 1);
    EXPECT_EQ(callback->values, (std::vector<int32_t>{33}));
    // Answered once: the same reply again finds nothing.
    EXPECT_TRUE(handle(*rig.connection, reply(1, 34)));
    EXPECT_EQ(callback->values.size(), 1u);
    // The queue is shared by the whole process, so the empty handle takes this test's handler out
    // of slot 5 again.
    nxe::CBigMessageQueue::instance()->registerHandler(5, CHandle<nxf::IMessageHandler>());
}

TEST(Replies, AReplyCallbackThatThrowsLeavesTheConnectionAndTheNextReplyWorking) {
    FakeClockReactor reactor;
    ClientRig rig(reactor);
    ASSERT_TRUE(rig.connection->onConnected());
    CHandle<ValueCallback> first(new ValueCallback);
    CHandle<ValueCallback> second(new ValueCallback);
    rig.sendCall(3, first);
    // The first call has request id 1 and this one id 2, which the two replies below name.
    rig.sendCall(4, second);
    // A reply without results: the callback's own read throws.
    EXPECT_TRUE(handle(*rig.connection, message(1, [](nxf::CSerializeStream& s) {
        s.write(int32_t(1));
        s.write(nxf::byte(0));
    })));
    EXPECT_TRUE(handle(*rig.connection, reply(2, 8)));
    EXPECT_TRUE(first->values.empty());
    // The exception is not turned into an error code for the same callback either.
    EXPECT_TRUE(first->codes.empty());
    EXPECT_EQ(second->values, (std::vector<int32_t>{8}));
}

TEST(Replies, ACallWhoseWriteFailsFailsOnceWithTheWriteError) {
    FakeClockReactor reactor;
    ClientRig rig(reactor, new RefusingProtocol);
    ASSERT_TRUE(rig.connection->onConnected());
    CHandle<RecordingCallback> callback(new RecordingCallback);
    rig.sendCall(5, callback);
    EXPECT_EQ(callback->codes, (std::vector<int32_t>{nxf::kCodeConnectionWrite}));
    // A late clock and then a disconnect are two more occasions to fail the call; the count must
    // stay at 1 through both.
    reactor.offset = 20000;
    reactor.poll();
    rig.connection->onDisconnect(0);
    EXPECT_EQ(callback->codes.size(), 1u);
}
