#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

#include "host/storage/PropertyListValue.h"

namespace host {

// Reading and writing property lists, the phone's format for settings and bundle data.
// Reads XML and binary ("bplist00") lists; writes XML. Every failure carries a reason.
class PropertyList {
public:
    // How each property-list number arrives:
    //   <integer>, binary int of 1/2/4/8/16 bytes -> Kind::Integer
    //   <real>, binary 8-byte real                -> Kind::Double
    //   binary 4-byte real                        -> Kind::Float
    //   <true/>, <false/>, binary 0x08/0x09       -> Kind::Boolean
    static bool parse(const void* bytes, size_t size, PropertyListValue& out, std::string* reason = nullptr);
    static bool readFile(const std::string& path, PropertyListValue& out, std::string* reason = nullptr);

    // XML text of the value. Fails on a Null anywhere, on text that is not UTF-8 or holds a
    // control character XML cannot carry, and on a date outside the years 1 to 9999.
    static bool toXml(const PropertyListValue& value, std::string& out, std::string* reason = nullptr);

    // Writes the XML list through a temporary file in the same folder that then replaces
    // the target, so the old file stays whole when anything fails. The file gets `mode`.
    static bool writeFile(const std::string& path, const PropertyListValue& value,
                          std::string* reason = nullptr, mode_t mode = 0644);

    // The atomic write itself, for callers with bytes of their own.
    static bool writeFileAtomically(const std::string& path, const std::string& bytes, mode_t mode,
                                    std::string* reason = nullptr);
};

} // namespace host
