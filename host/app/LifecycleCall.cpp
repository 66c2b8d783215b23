#include "host/app/LifecycleCall.h"

#include "host/app/Failure.h"

namespace host {

namespace {

struct Word {
    const char* word;
    LifecycleCall call;
};

const Word kWords[] = {
    {"resign", LifecycleCall::WillResignActive},       {"active", LifecycleCall::DidBecomeActive},
    {"background", LifecycleCall::DidEnterBackground}, {"foreground", LifecycleCall::WillEnterForeground},
    {"memwarn", LifecycleCall::MemoryWarning},
};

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

bool parseSimulateList(const std::string& text, std::vector<LifecycleCall>& calls, std::string* reason) {
    if (trimmed(text).empty())
        return fail(reason, "empty life-cycle list");
    std::vector<LifecycleCall> parsed;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        std::string item =
            trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (item.empty())
            return fail(reason, "empty item in life-cycle list");
        const Word* match = nullptr;
        for (const Word& w : kWords) {
            if (item == w.word)
                match = &w;
        }
        if (!match)
            return fail(reason, "unknown life-cycle call \"" + item +
                                    "\" (expected resign, active, background, foreground or memwarn)");
        parsed.push_back(match->call);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    calls = std::move(parsed);
    return true;
}

} // namespace host
