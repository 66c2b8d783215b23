#pragma once

#include <cstdint>

namespace gx {

// Deciphers XXTEA data (32-bit little-endian words, the plain length in the last word).
// The key is cut or zero-padded to 16 bytes. Returns a malloc'd buffer the caller frees:
// the plain bytes and one zero byte behind them (not counted in *retLength); null with
// *retLength 0 when the key is wrong or the data damaged.
unsigned char* xxtea_decrypt(const unsigned char* data, uint32_t dataLength, const unsigned char* key,
                             uint32_t keyLength, uint32_t* retLength);

} // namespace gx
