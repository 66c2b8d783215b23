#pragma once

namespace gx {
namespace experimental {

// The audio classes' diagnostics: one line on standard output of a level letter
// (D, I, W or E), a slash, the source name and line number in parentheses, a colon and
// the text, as in "E/AudioCache (374): Invalid state: 3". The format adds no line
// break; texts that end in one keep it. Any thread.
void audioLog(char level, const char* source, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

} // namespace experimental
} // namespace gx
