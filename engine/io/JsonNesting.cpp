#include "io/JsonNesting.h"

#include "base/Log.h"

namespace gx {

namespace {

// The deepest nesting of brackets and braces outside strings: a byte scan, so text of any
// depth costs no stack. Unbalanced text is left to the parser to reject.
int nestingDepth(const char* text, std::size_t length) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest)
                deepest = depth;
            if (deepest > kJsonNestingLimit)
                return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

} // namespace

bool parseNestedJson(rapidjson::Document& document, const char* text, std::size_t length, const char* what) {
    if (nestingDepth(text, length) > kJsonNestingLimit) {
        log("%s: arrays and objects nest deeper than %d levels", what, kJsonNestingLimit);
        document.SetNull();
        return false;
    }
    document.Parse<rapidjson::kParseIterativeFlag>(text, length);
    return !document.HasParseError();
}

} // namespace gx
