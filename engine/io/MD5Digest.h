#pragma once

#include <string>

namespace gx {

class Data;

namespace utils {

// MD5 (RFC 1321) of the bytes as 32 lower-case hex digits; empty for null data.
std::string getDataMD5Hash(const Data& data);

// MD5 (RFC 1321) of a whole file read through the file layer, as 32 lower-case hex
// digits; empty when the file cannot be read or is empty.
std::string getFileMD5Hash(const std::string& filename);

} // namespace utils

} // namespace gx
