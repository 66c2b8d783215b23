/*
 * Decodes base64 text by shifting 6 bits per digit into an accumulator and writing three bytes for
 * every four digits; a final partial group is written only when "=" follows it. The allocating
 * variant sizes a buffer, runs the same decoder into it and hands it over only on success.
 */
#include "base/Base64.h"

#include "host/text/Base64Digit.h"

#include <cstdio>
#include <cstdlib>

namespace gx {

int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char* out,
                 unsigned int* outLength) {
    unsigned int written = 0;
    unsigned long accumulator = 0;
    int pending = 0;
    bool padded = false;
    int errors = 0;

    for (unsigned int i = 0; i < inLength; ++i) {
        if (in[i] == '=') {
            padded = true;
            break;
        }
        const int value = host::base64DigitValue(in[i]);
        if (value < 0)
            continue; // line breaks, spaces and other noise
        accumulator = (accumulator << 6) | static_cast<unsigned long>(value);
        if (++pending == 4) {
            out[written++] = static_cast<unsigned char>(accumulator >> 16);
            out[written++] = static_cast<unsigned char>(accumulator >> 8);
            out[written++] = static_cast<unsigned char>(accumulator);
            accumulator = 0;
            pending = 0;
        }
    }

    // Without "=" the pending digits are dropped silently.
    if (padded && pending > 0) {
        if (pending == 1) {
            std::fprintf(stderr, "base64Decode: encoding incomplete: at least 2 bits missing");
            errors = 1;
        } else if (pending == 2) {
            // Two digits hold 12 bits, one byte and 4 spare bits: "QQ=" gives (16 << 6 | 16) >> 4
            // = 65.
            out[written++] = static_cast<unsigned char>(accumulator >> 4);
        } else {
            // Three digits hold 18 bits, two bytes and 2 spare bits.
            out[written++] = static_cast<unsigned char>(accumulator >> 10);
            out[written++] = static_cast<unsigned char>(accumulator >> 2);
        }
    }

    *outLength = written;
    return errors;
}

// The extra byte in the size covers input such as "QQ=", where 3 / 4 * 3 is 0 but one byte is
// written. Empty input also returns 0, yet leaves a buffer to free.
int base64DecodeAlloc(const unsigned char* in, unsigned int inLength, unsigned char** out) {
    *out = static_cast<unsigned char*>(std::malloc(inLength / 4 * 3 + 1));
    if (*out == nullptr)
        return 0;
    unsigned int length = 0;
    if (base64Decode(in, inLength, *out, &length) != 0) {
        std::printf("Base64Utils: error decoding");
        std::free(*out);
        *out = nullptr;
        return 0;
    }
    return static_cast<int>(length);
}

} // namespace gx
