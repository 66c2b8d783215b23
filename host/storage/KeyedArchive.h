#pragma once

#include <cstddef>
#include <string>

#include "host/storage/PropertyListValue.h"

namespace host {

// Reads the phone's keyed archives: a property list whose "$objects" table holds every
// object once, other objects naming them by UID, with the root under "$top"/"root".
// Dictionaries, arrays, sets, texts, numbers, data, dates and "$null" come back as plain
// property-list values; any other class fails the read. The archive is outside input:
// depth, object visits and reference cycles are bounded, and every failure has a reason.
class KeyedArchive {
public:
    static constexpr int kMaxDepth = 64;
    // Objects visited while decoding, shared references counted each time.
    static constexpr std::size_t kMaxVisits = 100000;

    static bool decode(const PropertyListValue& archive, PropertyListValue& out,
                       std::string* reason = nullptr);
    // Parses the bytes as a property list first.
    static bool decode(const void* bytes, std::size_t size, PropertyListValue& out,
                       std::string* reason = nullptr);
};

} // namespace host
