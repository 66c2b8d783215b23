/*
 * Holds the process-wide logger in an atomic pointer and formats each line before passing it to
 * write(). Installing a logger hands over its ownership, and pointers to the replaced one go
 * stale.
 */
#include "nxf/logger/CLogger.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace nxf {

namespace {
std::atomic<CLogger*> s_instance{nullptr};
} // namespace

CLogger* CLogger::instance(CLogger* logger) {
    if (logger) {
        CLogger* old = s_instance.exchange(logger, std::memory_order_acq_rel);
        if (old != logger)
            delete old;
        return logger;
    }
    CLogger* current = s_instance.load(std::memory_order_acquire);
    if (current)
        return current;
    // Two first users may race; the loser drops its copy.
    CLogger* made = new CLogger;
    // On failure the exchange loads the winner's pointer into current.
    if (s_instance.compare_exchange_strong(current, made, std::memory_order_acq_rel))
        return made;
    delete made;
    return current;
}

void CLogger::log(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length < 0)
        return;
    // vsnprintf returns the full length without the terminator: 511 characters fit the array, 512
    // go to the heap.
    if (static_cast<size_t>(length) < sizeof line) {
        write(line);
        return;
    }
    std::vector<char> longLine(static_cast<size_t>(length) + 1);
    // The first pass used up args, so it is started again.
    va_start(args, format);
    std::vsnprintf(longLine.data(), longLine.size(), format, args);
    va_end(args);
    write(longLine.data());
}

void CLogger::write(const char*) {}

} // namespace nxf
