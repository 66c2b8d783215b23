// Command-line face of the property-list reader and writer, driven by
// PropertyListAgreement.py to compare our results with Python's plistlib.
//   dump <file>...            the value read from each file, as tagged JSON
//   convert <in> <out>...     read each <in> (XML or binary) and write it to <out> as XML
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/storage/PropertyList.h"

using host::PropertyList;
using host::PropertyListValue;

namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string number(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// Each value is [tag, payload]; numbers travel as text so that JSON loses nothing.
std::string dump(const PropertyListValue& value) {
    using Kind = PropertyListValue::Kind;
    switch (value.kind()) {
    case Kind::Null:
        return "[\"null\"]";
    case Kind::Boolean:
        return value.toBool() ? "[\"bool\",true]" : "[\"bool\",false]";
    case Kind::Integer:
        return "[\"int\",\"" +
               (value.isUnsignedLarge() ? std::to_string(value.toUInt64())
                                        : std::to_string(value.toInt64())) +
               "\"]";
    case Kind::Float:
        return "[\"float32\",\"" + number(value.toDouble()) + "\"]";
    case Kind::Double:
        return "[\"real\",\"" + number(value.toDouble()) + "\"]";
    case Kind::String:
        return "[\"str\"," + quoted(value.string()) + "]";
    case Kind::Data: {
        std::string hex;
        char pair[3];
        for (uint8_t byte : value.data()) {
            std::snprintf(pair, sizeof pair, "%02x", byte);
            hex += pair;
        }
        return "[\"data\",\"" + hex + "\"]";
    }
    case Kind::Date:
        return "[\"date\",\"" + number(value.dateSeconds()) + "\"]";
    case Kind::Uid:
        return "[\"uid\",\"" + std::to_string(value.uidIndex()) + "\"]";
    case Kind::Array: {
        std::string out = "[\"array\",[";
        for (size_t i = 0; i < value.array().size(); ++i)
            out += (i ? "," : "") + dump(value.array()[i]);
        return out + "]]";
    }
    case Kind::Dictionary: {
        std::string out = "[\"dict\",[";
        bool first = true;
        for (const auto& entry : value.dictionary()) {
            out += (first ? "[" : ",[") + quoted(entry.first) + "," + dump(entry.second) + "]";
            first = false;
        }
        return out + "]]";
    }
    }
    return "[\"null\"]";
}

std::string failed(const std::string& error) {
    return "{\"ok\":false,\"error\":" + quoted(error) + "}";
}

} // namespace

// One JSON line per file or pair, so that a single run (and one sanitizer start-up)
// serves a whole batch.
int main(int argc, char** argv) {
    const bool dumping = argc >= 3 && std::strcmp(argv[1], "dump") == 0;
    const bool converting = argc >= 4 && argc % 2 == 0 && std::strcmp(argv[1], "convert") == 0;
    if (!dumping && !converting) {
        std::fprintf(stderr, "usage: host_plist_tool dump <file>... | convert <in> <out>...\n");
        return 2;
    }
    for (int i = 2; i < argc; i += dumping ? 1 : 2) {
        PropertyListValue value;
        std::string error;
        std::string line;
        if (!PropertyList::readFile(argv[i], value, &error))
            line = failed(error);
        else if (dumping)
            line = "{\"ok\":true,\"value\":" + dump(value) + "}";
        else if (!PropertyList::writeFile(argv[i + 1], value, &error))
            line = failed(error);
        else
            line = "{\"ok\":true}";
        std::printf("%s\n", line.c_str());
    }
    return 0;
}
