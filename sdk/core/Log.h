#pragma once

#include <string>

#include "sdk/kits/JsonValue.h"

namespace sdk {

// The readable debug text of dictionaries and arrays: one tab-indented entry a line,
// "key : value," for a dictionary, the last comma of the whole text removed; texts and
// nested values as their own text.
class Log {
public:
    static std::string descriptionWithLocale(const JsonValue& value);
};

} // namespace sdk
