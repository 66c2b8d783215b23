// The endpoint text a script gives ("host:port") split into the record's two texts.

#include "nxe/communicator/CEndPointParser.h"
#include "nxf/net/SEndPoint.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    nxf::SEndPoint record;
    record.service = "kept";
    nxe::CEndPointParser::parse(record, text);
    // Nothing is lost or made up: the two parts put back together are the text.
    const bool hasColon = text.find(':') != std::string::npos;
    const std::string joined = hasColon ? record.host + ":" + record.service : record.host;
    if (joined != text || record.host.find(':') != std::string::npos ||
        (!hasColon && record.service != "kept"))
        std::abort();
    return 0;
}
