#pragma once

#include <cstddef>

#include <rapidjson/document.h>

namespace gx {

// The deepest nesting of arrays and objects a JSON file of game data may have (an effect's
// children, a particle's tables, a skin flow's layers): real files use a few levels. The
// readers that walk a document by recursion stay within it, and so stay within the stack.
constexpr int kJsonNestingLimit = 128;

// Parses the text into the document, without recursion, when its arrays and objects nest no
// deeper than kJsonNestingLimit. False for text that nests deeper (one log line naming
// `what`; the document is left empty) or does not parse (the document holds the error).
bool parseNestedJson(rapidjson::Document& document, const char* text, std::size_t length, const char* what);

} // namespace gx
