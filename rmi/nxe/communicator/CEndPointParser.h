#pragma once

#include <string>

namespace nxf {
struct SEndPoint;
}

namespace nxe {

// Splits an endpoint text ("host:port") into the record's host and service texts.
class CEndPointParser {
public:
    // At the first colon; later colons stay in the service. Without a colon the whole text is
    // the host and the service is left as it was. Empty parts are passed on as they are.
    static void parse(nxf::SEndPoint& record, const std::string& text);
};

} // namespace nxe
