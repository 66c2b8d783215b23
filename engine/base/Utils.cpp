#include "base/Utils.h"

#include <sys/time.h>

#include <locale.h>
#include <stdlib.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "host/text/CNumericLocale.h"

namespace gx {

namespace utils {

namespace {
constexpr size_t kAtofTextLimit = 256;
constexpr size_t kAtofPointLimit = 247;
constexpr size_t kAtofDecimals = 7;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

double atof(const char* text) {
    if (text == nullptr) {
        return 0.0;
    }
    char buffer[kAtofTextLimit + 1];
    size_t length = strnlen(text, kAtofTextLimit);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';

    // Digits beyond the seventh after the point are dropped; what follows them (an
    // exponent) is kept, so 1.0000000000000001e-05 still reads as 1e-05.
    const char* point = std::strchr(buffer, '.');
    if (point != nullptr && static_cast<size_t>(point - buffer) <= kAtofPointLimit) {
        char* firstCut = buffer + (point - buffer) + 1 + kAtofDecimals;
        char* digitsEnd = buffer + (point - buffer) + 1;
        while (isDigit(*digitsEnd)) {
            ++digitsEnd;
        }
        if (digitsEnd > firstCut) {
            std::memmove(firstCut, digitsEnd, std::strlen(digitsEnd) + 1);
        }
    }
    // Read the same way whatever locale the process has set; without the C locale, as garbage.
    const locale_t locale = host::cNumericLocale();
    return locale != static_cast<locale_t>(nullptr) ? strtod_l(buffer, nullptr, locale) : 0.0;
}

double gettime() {
    struct timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) / 1000000.0;
}

int64_t getTimeInMilliseconds() {
    struct timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

} // namespace utils

int gxNextPOT(int x) {
    // Also spares INT_MIN the wrap of x - 1.
    if (x <= 0) {
        return 0;
    }
    // Above 2^30 the result wraps to INT_MIN, as 32-bit arithmetic on the device does;
    // done unsigned so it is defined.
    int v = x - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int>(static_cast<unsigned int>(v) + 1u);
}

} // namespace gx
