// The frame decoders (plain and gateway) fed received bytes in pieces, against an
// independent reading of the same bytes.

#include "RmiFrameInput.h"

#include "nxf/protocol/CNxfProtocol.h"
#include "nxf/protocol/CTGWNxfProtocol.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RmiFrameInput input;
    if (!RmiFrameInput::from(data, size, input))
        return 0;
    std::unique_ptr<nxf::CNxfProtocol> settings;
    if (input.gateway())
        settings = std::make_unique<nxf::CTGWNxfProtocol>(input.limit, input.limit, false, 4096, true);
    else
        settings = std::make_unique<nxf::CNxfProtocol>(input.limit, input.limit, false, 4096, false);
    // Connections receive through clones.
    std::unique_ptr<nxf::CProtocol> protocol(settings->clone());
    RecordingBusiness business;
    business.refuseAt = input.refuseAt();
    const RmiExpected got = rmiFeed(*protocol, input, business);
    rmiCheck(got, rmiRefusedAt(rmiExpectedFrames(input.bytes, input.limit), input.refuseAt()));
    if (!got.refused && protocol->getFrameCount() != int32_t(got.packets.size()))
        std::abort();
    return 0;
}
