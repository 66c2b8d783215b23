#pragma once

#include <cstdint>

namespace gx {

// The Unicode standard's reference conversions between UTF-8, UTF-16 and UTF-32.
// Each advances both cursors over what it converted.

enum ConversionResult {
    conversionOK = 0,    // done
    sourceExhausted = 1, // the input ends inside a sequence
    targetExhausted = 2, // the output is full
    sourceIllegal = 3,   // the input is ill-formed
};

enum ConversionFlags {
    strictConversion = 0,
    lenientConversion = 1,
};

// Sequence length (1 to 6) for a first byte; 5 and 6 are never well-formed.
int utf8SequenceLength(unsigned char firstByte);
// Whether the length bytes at source form one well-formed UTF-8 sequence.
bool isLegalUTF8Sequence(const unsigned char* source, int length);

ConversionResult convertUTF8toUTF16(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                                    char16_t** targetStart, char16_t* targetEnd, ConversionFlags flags);
ConversionResult convertUTF8toUTF32(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                                    char32_t** targetStart, char32_t* targetEnd, ConversionFlags flags);
ConversionResult convertUTF16toUTF8(const char16_t** sourceStart, const char16_t* sourceEnd,
                                    unsigned char** targetStart, unsigned char* targetEnd,
                                    ConversionFlags flags);
ConversionResult convertUTF32toUTF8(const char32_t** sourceStart, const char32_t* sourceEnd,
                                    unsigned char** targetStart, unsigned char* targetEnd,
                                    ConversionFlags flags);

} // namespace gx
