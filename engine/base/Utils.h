#pragma once

#include <cstdint>
#include <string>

namespace gx {

class Data;

namespace utils {

// MD5 (RFC 1321) of the bytes as 32 lower-case hex digits; empty for null data.
std::string getDataMD5Hash(const Data& data);

// MD5 (RFC 1321) of a whole file read through the file layer, as 32 lower-case hex
// digits; empty when the file cannot be read or is empty.
std::string getFileMD5Hash(const std::string& filename);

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
