/*
 * Builds the text by recursion: a container wraps the texts of its children, and any other value
 * ends the descent with textForm().
 */
#include "sdk/core/Log.h"

namespace sdk {

std::string Log::descriptionWithLocale(const JsonValue& value) {
    std::string out;
    if (value.isObject()) {
        out = "{\n";
        for (const auto& entry : value.object())
            out += "\t" + entry.first + " : " + descriptionWithLocale(entry.second) + ",\n";
        out += "}";
    } else if (value.isArray()) {
        out = "[\n";
        for (const JsonValue& item : value.array())
            out += "\t" + descriptionWithLocale(item) + ",\n";
        out += "]";
    } else {
        return value.textForm();
    }
    // The trailing comma of the last entry goes, so {a, b} closes as "b\n}". An empty container
    // has no comma, and erase at npos would throw, hence the test.
    const size_t comma = out.rfind(',');
    if (comma != std::string::npos)
        out.erase(comma, 1);
    return out;
}

} // namespace sdk
