/*
 * Adds a gateway's forward header to the frame protocol by way of its one-time prefix.
 */
#include "nxf/protocol/CTGWNxfProtocol.h"

namespace nxf {

CTGWNxfProtocol::CTGWNxfProtocol(int32_t maxRecvLength, int32_t maxSendLength, bool compress,
                                 int32_t compressThreshold, bool prefixPending)
    : CNxfProtocol(maxRecvLength, maxSendLength, compress, compressThreshold, prefixPending) {}

CTGWNxfProtocol* CTGWNxfProtocol::clone() const {
    return new CTGWNxfProtocol(*this);
}

// Has an effect only while the prefix is still pending, so it belongs before the first send.
void CTGWNxfProtocol::setForwardHost(const std::string& endpoint) {
    setPrefix("tgw_l7_forward\r\nHost: " + endpoint + "\r\n\r\n");
}

} // namespace nxf
