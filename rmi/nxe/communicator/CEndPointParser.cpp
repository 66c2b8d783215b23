/*
 * Cuts an endpoint text at its first colon: "host:80:x" gives host "host" and service "80:x", and
 * ":80" gives an empty host.
 */
#include "nxe/communicator/CEndPointParser.h"

#include "nxf/net/SEndPoint.h"

namespace nxe {

void CEndPointParser::parse(nxf::SEndPoint& record, const std::string& text) {
    const std::string::size_type colon = text.find(':');
    if (colon == std::string::npos) {
        record.host = text;
        return;
    }
    record.host = text.substr(0, colon);
    record.service = text.substr(colon + 1);
}

} // namespace nxe
