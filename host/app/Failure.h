#pragma once

#include <string>
#include <utility>

namespace host {

// How a host call reports a failure, everywhere in host: the answer says that it failed
// (false, null or empty text) and, when the caller passes a `std::string* reason`, the
// reason goes there as text for a log line or a developer. Callers branch on the answer,
// never on the text. A failure that happens where nothing can answer (a constructor, a
// destructor) keeps its reason for an accessor instead.

// Writes `text` into `reason` when one was given and answers false, so that a failing path
// reads `return fail(reason, "...")`.
inline bool fail(std::string* reason, std::string text) {
    if (reason)
        *reason = std::move(text);
    return false;
}

} // namespace host
