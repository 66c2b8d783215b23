/*
 * Runs the three MD5 calls in one go over a caller's buffer, and turns the digest into hex text
 * through bytesToHex.
 */
#include "nxf/util/CMd5Encrypt.h"

#include "nxf/util/MD5.h"
#include "nxf/util/StringUtil.h"

#include <cstring>

namespace nxf {

int CMd5Encrypt::encrypt(const unsigned char* source, int sourceLength, unsigned char* destination,
                         int& destinationLength) {
    // A refusal leaves both the destination and destinationLength as they were.
    if (destinationLength < 16)
        return -1;
    MD5Context context;
    md5Init(&context);
    md5Update(&context, source, sourceLength);
    md5Final(&context, destination);
    destinationLength = 16;
    return 16;
}

int CMd5Encrypt::decrypt(const unsigned char* source, int sourceLength, unsigned char* destination,
                         int& destinationLength) {
    if (destinationLength < sourceLength)
        return -1;
    if (sourceLength > 0)
        std::memcpy(destination, source, size_t(sourceLength));
    destinationLength = sourceLength;
    return sourceLength;
}

std::string CMd5Encrypt::encryptToHex(const unsigned char* bytes, int length) {
    unsigned char digest[16];
    int digestLength = sizeof(digest);
    CMd5Encrypt md5;
    // The result needs no check: the buffer has exactly the 16 bytes that encrypt demands.
    md5.encrypt(bytes, length, digest, digestLength);
    return bytesToHex(digest, digestLength);
}

} // namespace nxf
