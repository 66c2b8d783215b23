/*
 * Each setter tests only isPresent(), so a present value is written as it is, even an empty text
 * or 0. queryFields in PyxPayAPI relies on the first setter to keep every key of a query in the
 * request.
 */
#include "sdk/core/HTTP.h"

namespace sdk {

void HTTP::setObjectForField(JsonValue& dictionary, const JsonValue& value, const std::string& key) {
    dictionary.set(key, value.isPresent() ? value : JsonValue(std::string()));
}

void HTTP::setObjectForFKField(JsonValue& dictionary, const JsonValue& value, const std::string& key) {
    dictionary.set(key, value.isPresent() ? value : JsonValue::null());
}

void HTTP::setObjectForTMField(JsonValue& dictionary, const JsonValue& value, const std::string& key) {
    dictionary.set(key, value.isPresent() ? value : JsonValue(0));
}

void HTTP::setObjectForOPField(JsonValue& dictionary, const JsonValue& value, const std::string& key) {
    if (value.isPresent())
        dictionary.set(key, value);
}

} // namespace sdk
