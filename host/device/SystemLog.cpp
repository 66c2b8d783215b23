#include "host/device/SystemLog.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace host {

void SystemLog::write(const char* text) {
    if (!text)
        return;
    // One write per entry, so lines from several threads do not interleave.
    std::string line;
    line.reserve(std::strlen(kPrefix) + std::strlen(text) + 1);
    line += kPrefix;
    line += text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace host
