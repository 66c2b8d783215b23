#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/storage/PropertyListValue.h"

namespace host {

// Reader and writer of XML property lists. The reader is a small parser of its own: a
// general XML library drops whitespace-only text, and "<string> </string>" must keep it.
class PropertyListXml {
public:
    static bool parse(const uint8_t* bytes, size_t size, PropertyListValue& out,
                      std::string* reason = nullptr);
    static bool write(const PropertyListValue& value, std::string& out, std::string* reason = nullptr);
};

} // namespace host
