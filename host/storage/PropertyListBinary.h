#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/storage/PropertyListValue.h"

namespace host {

// Reader of binary property lists ("bplist00"). Every offset, count and reference is
// checked against the buffer; cycles and runaway sharing are refused.
class PropertyListBinary {
public:
    static bool isBinary(const uint8_t* bytes, size_t size);
    static bool parse(const uint8_t* bytes, size_t size, PropertyListValue& out,
                      std::string* reason = nullptr);
};

} // namespace host
