#include "base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "host/device/SystemLog.h"

namespace gx {

namespace {
constexpr size_t kLogBufferSize = 16 * 1024;
constexpr size_t kSystemLogLimit = 16 * 1024 + 1;

std::mutex s_sinkMutex;
LogConsoleSink s_consoleSink = nullptr;
} // namespace

void setLogConsoleSink(LogConsoleSink sink) {
    std::lock_guard<std::mutex> lock(s_sinkMutex);
    s_consoleSink = sink;
}

void log(const char* format, ...) {
    char* buffer = static_cast<char*>(std::malloc(kLogBufferSize));
    if (buffer == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    // Room is left for the line break and the terminator: at most 16,380 characters stay.
    int written = std::vsnprintf(buffer, kLogBufferSize - 3, format, args);
    va_end(args);
    // A negative result is a formatting error, which no larger buffer cures.
    if (written < 0) {
        std::free(buffer);
        return;
    }
    std::strcat(buffer, "\n");

    std::fputs(buffer, stdout);
    std::fflush(stdout);
    {
        std::lock_guard<std::mutex> lock(s_sinkMutex);
        if (s_consoleSink != nullptr) {
            s_consoleSink(buffer);
        }
    }
    std::free(buffer);
}

void logToSystem(const char* format, ...) {
    char buffer[kSystemLogLimit + 5] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, kSystemLogLimit, format, args);
    va_end(args);
    platformLogOutput(buffer);
}

void platformLogOutput(const char* text) {
    host::SystemLog::write(text);
}

} // namespace gx
