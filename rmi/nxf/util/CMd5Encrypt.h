#pragma once

#include "nxf/util/CEncrypt.h"

#include <string>

namespace nxf {

// MD5 digest as a CEncrypt: encrypt writes the 16-byte digest, decrypt copies unchanged.
class CMd5Encrypt : public CEncrypt {
public:
    int encrypt(const unsigned char* source, int sourceLength, unsigned char* destination,
                int& destinationLength) override;
    int decrypt(const unsigned char* source, int sourceLength, unsigned char* destination,
                int& destinationLength) override;

    // 32 upper-case hex digits of the MD5 digest.
    static std::string encryptToHex(const unsigned char* bytes, int length);
};

} // namespace nxf
