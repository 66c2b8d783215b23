// The request dictionary setters: what each stores for an absent value.

#include "sdk/core/HTTP.h"

using sdk::HTTP;
using sdk::JsonValue;

TEST(HTTP, EachSetterHasItsDefaultForAnAbsentValue) {
    const struct {
        void (*set)(JsonValue&, const JsonValue&, const std::string&);
        JsonValue absentGives;
    } cases[] = {
        {HTTP::setObjectForField, JsonValue("")},
        {HTTP::setObjectForFKField, JsonValue::null()},
        {HTTP::setObjectForTMField, JsonValue(0)},
        {HTTP::setObjectForOPField, JsonValue()},
    };
    for (const auto& c : cases) {
        JsonValue dictionary{JsonValue::Object()};
        c.set(dictionary, JsonValue("v"), "present");
        c.set(dictionary, JsonValue(), "absent");
        EXPECT_EQ(dictionary["present"].text(), "v");
        EXPECT_EQ(dictionary["absent"].kind(), c.absentGives.kind());
        EXPECT_EQ(dictionary["absent"], c.absentGives);
    }
}
