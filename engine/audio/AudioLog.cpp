#include "audio/AudioLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace gx {
namespace experimental {

void audioLog(char level, const char* source, int line, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    const size_t length = std::strlen(text);
    const bool endsLine = length > 0 && text[length - 1] == '\n';
    // One write per line, so lines of several threads do not interleave.
    std::printf("%c/%s (%d): %s%s", level, source, line, text, endsLine ? "" : "\n");
    std::fflush(stdout);
}

} // namespace experimental
} // namespace gx
