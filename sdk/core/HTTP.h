#pragma once

#include <string>

#include "sdk/kits/JsonValue.h"

namespace sdk {

// Setters that fill a request dictionary with a default for an absent value.
class HTTP {
public:
    // The empty text for an absent value.
    static void setObjectForField(JsonValue& dictionary, const JsonValue& value, const std::string& key);
    // JSON null for an absent value.
    static void setObjectForFKField(JsonValue& dictionary, const JsonValue& value, const std::string& key);
    // The number 0 for an absent value.
    static void setObjectForTMField(JsonValue& dictionary, const JsonValue& value, const std::string& key);
    // The key left out for an absent value.
    static void setObjectForOPField(JsonValue& dictionary, const JsonValue& value, const std::string& key);
};

} // namespace sdk
