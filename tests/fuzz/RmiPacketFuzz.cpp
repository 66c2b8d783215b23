// Received bytes on a client connection through its whole stack: frames, groups, then each
// message by its kind (replies to waiting calls, pushed messages, refused calls).
// Input: [piece size, 0 = all at once][received bytes].

#include "nxf/mq/IMessageHandler.h"
#include "rmi/nxe/EngineTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// Reads a reply the way generated callbacks do: a few values of different kinds.
class ReadingCallback : public nxe_test::RecordingCallback {
public:
    void onResponse(nxf::CSerializeStream& stream) override {
        int32_t number = 0;
        std::string text;
        std::wstring wide;
        double real = 0;
        stream.read(number);
        stream.read(text);
        stream.read(wide);
        stream.read(real);
    }
};

class ReadingHandler : public nxf::IMessageHandler {
public:
    void onMessage(const nxf::CHandle<nxf::CMessageBlock>&, nxf::CSerializeStream* stream) override {
        if (!stream)
            return;
        std::string text;
        nxf::long64_t number = 0;
        stream->read(text);
        stream->read(number);
    }
};

constexpr int32_t kPushedMessageId = 5;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const size_t piece = data[0] == 0 ? size : data[0];
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;

    nxe_test::FakeClockReactor reactor;
    nxe::CBigMessageQueue::instance()->registerHandler(
        kPushedMessageId, nxf::CHandle<nxf::IMessageHandler>(new ReadingHandler));
    {
        nxe_test::ClientRig rig(reactor);
        rig.connection->onConnected();
        // Calls 1 and 2 wait for their replies.
        rig.sendCall(3, nxf::CHandle<nxe::CRMIObject>(new ReadingCallback));
        rig.sendCall(4, nxf::CHandle<nxe::CRMIObject>(new ReadingCallback));
        for (size_t at = 0; at < length; at += piece) {
            if (!rig.connection->onRecv(bytes + at, int32_t(std::min(piece, length - at))))
                break;
        }
        // Past every time-out.
        reactor.offset = 60000;
        reactor.poll();
    }
    nxe::CBigMessageQueue::instance()->registerHandler(kPushedMessageId,
                                                       nxf::CHandle<nxf::IMessageHandler>());
    return 0;
}
