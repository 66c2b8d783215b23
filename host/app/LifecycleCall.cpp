/*
 * Turns a comma-separated list into simulated calls and maps a call back to its word, both from
 * one table. The parser cuts the text at commas, trims each item and tries the orientation prefix
 * before the table. Results gather in a local vector that replaces the caller's only once the
 * whole list has parsed.
 */
#include "host/app/LifecycleCall.h"

#include "host/app/Failure.h"

namespace host {

namespace {

struct Word {
    const char* word;
    LifecycleCall call;
};

// The orientation row serves only lifecycleCallWord; the parser skips it, so a bare "orientation"
// is reported as unknown.
const Word kWords[] = {
    {"resign", LifecycleCall::WillResignActive},
    {"active", LifecycleCall::DidBecomeActive},
    {"background", LifecycleCall::DidEnterBackground},
    {"foreground", LifecycleCall::WillEnterForeground},
    {"memwarn", LifecycleCall::MemoryWarning},
    {"wifi", LifecycleCall::NetworkWiFi},
    {"cellular", LifecycleCall::NetworkCellular},
    {"offline", LifecycleCall::NetworkOffline},
    {"orientation", LifecycleCall::StatusBarOrientation},
};

const char* const kOrientationPrefix = "orientation:";

// The N of "orientation:N": an optional minus and up to nine digits.
bool readOrientation(const std::string& text, int& out) {
    // With empty text, text[0] is the terminating null, so i is 0 and the size test below rejects
    // it; a lone minus gives i = 1 and fails the same way.
    std::size_t i = text[0] == '-' ? 1 : 0;
    // Nine digits stay below the limit of a 32-bit int, so stoi cannot throw out of range.
    if (text.size() <= i || text.size() - i > 9)
        return false;
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9')
            return false;
    out = std::stoi(text);
    return true;
}

std::string trimmed(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return std::string();
    std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

} // namespace

const char* lifecycleCallWord(LifecycleCall call) {
    for (const Word& w : kWords) {
        if (w.call == call)
            return w.word;
    }
    return "";
}

bool parseSimulateList(const std::string& text, std::vector<SimulatedCall>& calls, std::string* reason) {
    if (trimmed(text).empty())
        return fail(reason, "empty life-cycle list");
    std::vector<SimulatedCall> parsed;
    std::size_t start = 0;
    // "resign," takes a second pass with start equal to the text's length; substr allows that and
    // gives an empty item, which is refused.
    while (true) {
        std::size_t comma = text.find(',', start);
        std::string item =
            trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (item.empty())
            return fail(reason, "empty item in life-cycle list");
        if (item.compare(0, std::string(kOrientationPrefix).size(), kOrientationPrefix) == 0) {
            int orientation = 0;
            // The item was trimmed but the part after the colon was not: "orientation: 4" fails on
            // its space.
            if (!readOrientation(item.substr(std::string(kOrientationPrefix).size()), orientation))
                return fail(reason, "orientation is not a number in \"" + item + "\"");
            parsed.emplace_back(LifecycleCall::StatusBarOrientation, orientation);
        } else {
            const Word* match = nullptr;
            for (const Word& w : kWords) {
                if (item == w.word && w.call != LifecycleCall::StatusBarOrientation)
                    match = &w;
            }
            if (!match)
                return fail(reason, "unknown life-cycle call \"" + item +
                                        "\" (expected resign, active, background, foreground, memwarn, wifi, "
                                        "cellular, offline or orientation:N)");
            parsed.emplace_back(match->call);
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    calls = std::move(parsed);
    return true;
}

} // namespace host
