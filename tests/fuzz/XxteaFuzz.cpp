// XXTEA deciphering: [key length k][k key bytes][data]. A success gives exactly the
// length it reports, zero-terminated.

#include "io/XXTEA.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const size_t keyLength = std::min<size_t>(data[0] % 24, size - 1);
    const uint8_t* key = data + 1;
    const uint8_t* body = key + keyLength;
    const size_t bodyLength = size - 1 - keyLength;
    uint32_t plainLength = 12345;
    unsigned char* plain =
        gx::xxtea_decrypt(body, uint32_t(bodyLength), key, uint32_t(keyLength), &plainLength);
    if (plain == nullptr) {
        if (plainLength != 0)
            std::abort();
        return 0;
    }
    if (plainLength > bodyLength || plain[plainLength] != 0)
        std::abort();
    std::free(plain);
    return 0;
}
