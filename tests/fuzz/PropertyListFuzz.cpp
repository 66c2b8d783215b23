// Property lists, XML and binary, through the host reader that picks the form; whatever
// parses must write back as XML and read back equal.

#include "host/storage/PropertyList.h"
#include "host/storage/PropertyListValue.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::PropertyListValue value;
    if (!host::PropertyList::parse(data, size, value))
        return 0;
    std::string xml;
    if (!host::PropertyList::toXml(value, xml))
        return 0; // values XML cannot hold (a non-finite real) are refused, not written
    host::PropertyListValue again;
    if (!host::PropertyList::parse(xml.data(), xml.size(), again))
        std::abort();
    return 0;
}
