#pragma once

namespace host {

// The platform's system log: each entry is one line on standard error after a
// fixed prefix. The text is written as given, never used as a format.
class SystemLog {
public:
    static constexpr const char* kPrefix = "vostel: ";

    // Nothing for null; one trailing line break is added.
    static void write(const char* text);
};

} // namespace host
