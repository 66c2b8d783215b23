#pragma once

#include "nxf/protocol/CNxfProtocol.h"

#include <string>

namespace nxf {

// A frame protocol behind a layer-7 gateway: the forward header goes out once, in the same
// write as the first frame. The gateway's answer is never waited for.
class CTGWNxfProtocol : public CNxfProtocol {
public:
    CTGWNxfProtocol(int32_t maxRecvLength, int32_t maxSendLength, bool compress, int32_t compressThreshold,
                    bool prefixPending);

    CTGWNxfProtocol* clone() const override;
    // The endpoint as the script gave it, a host, a colon and a port.
    void setForwardHost(const std::string& endpoint);

private:
    CTGWNxfProtocol(const CTGWNxfProtocol& settings) : CNxfProtocol(settings) {}
};

} // namespace nxf
