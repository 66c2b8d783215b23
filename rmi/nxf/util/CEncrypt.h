#pragma once

namespace nxf {

// A digest or cipher over byte arrays. Both operations take the destination's capacity in
// destinationLength, set it to the bytes written, and return that count or -1.
class CEncrypt {
public:
    virtual ~CEncrypt() = default;
    virtual int encrypt(const unsigned char* source, int sourceLength, unsigned char* destination,
                        int& destinationLength) = 0;
    virtual int decrypt(const unsigned char* source, int sourceLength, unsigned char* destination,
                        int& destinationLength) = 0;
};

} // namespace nxf
