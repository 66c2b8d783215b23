#pragma once

#include <cstdint>
#include <string>

namespace gx {

namespace utils {

// Reads a number from at most the first 256 characters, ignoring digits beyond the
// seventh after the decimal point; an exponent is kept. Locale-independent; null gives 0.
double atof(const char* text);

// Wall-clock seconds.
double gettime();
// Wall-clock milliseconds.
int64_t getTimeInMilliseconds();

} // namespace utils

// The next power of two at or above x; 0 for 0 and for negative values.
int gxNextPOT(int x);

} // namespace gx
