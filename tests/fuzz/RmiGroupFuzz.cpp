// The group decoder over the frame decoder, fed received bytes in pieces, against an
// independent reading of the same bytes.

#include "RmiFrameInput.h"

#include "nxf/protocol/CNxfGroupProtocol.h"
#include "nxf/protocol/CNxfProtocol.h"
#include "nxf/protocol/CTGWNxfProtocol.h"

#include <memory>

namespace {

// Each frame's payload is a run of entries: a size (one byte below 255, else 0xFF and four
// bytes) and that many bytes; an entry that overruns its frame refuses the stream.
RmiExpected expectedGroups(const std::string& bytes, int32_t limit) {
    const RmiExpected frames = rmiExpectedFrames(bytes, limit);
    RmiExpected out;
    for (const std::string& frame : frames.packets) {
        size_t at = 0;
        while (at < frame.size()) {
            uint32_t n = uint8_t(frame[at++]);
            if (n == 0xFF) {
                if (frame.size() - at < 4) {
                    out.refused = true;
                    return out;
                }
                n = rmiLittleEndian32(frame, at);
                at += 4;
            }
            if (frame.size() - at < n) {
                out.refused = true;
                return out;
            }
            out.packets.push_back(frame.substr(at, n));
            at += n;
        }
    }
    out.refused = frames.refused;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RmiFrameInput input;
    if (!RmiFrameInput::from(data, size, input))
        return 0;
    nxf::CNxfProtocol* inner = input.gateway()
                                   ? new nxf::CTGWNxfProtocol(input.limit, input.limit, false, 4096, true)
                                   : new nxf::CNxfProtocol(input.limit, input.limit, false, 4096, false);
    const nxf::CNxfGroupProtocol settings(input.limit / 2, inner, 0, 0);
    std::unique_ptr<nxf::CProtocol> protocol(settings.clone());
    RecordingBusiness business;
    business.refuseAt = input.refuseAt();
    rmiCheck(rmiFeed(*protocol, input, business),
             rmiRefusedAt(expectedGroups(input.bytes, input.limit), input.refuseAt()));
    return 0;
}
