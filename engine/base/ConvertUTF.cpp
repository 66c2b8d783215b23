/*
 * Converts text between UTF-8 and the two wider encodings one code point at a time, without
 * writing part of a character. Both directions from UTF-8 share one walk that measures, validates
 * and assembles a sequence, then passes the value to a lambda that stores it; both directions to
 * UTF-8 share the length and encode helpers. When a conversion stops early, the source cursor is
 * left at the start of the character not converted. Lenient mode puts U+FFFD in place of lone
 * surrogates in UTF-16 and UTF-32 input, while ill-formed UTF-8 stops the walk in either mode.
 */
#include "base/ConvertUTF.h"

namespace gx {

namespace {
constexpr char32_t kReplacementChar = 0xFFFD;
constexpr char32_t kMaxBmp = 0xFFFF;
constexpr char32_t kMaxLegalUtf32 = 0x10FFFF;
constexpr char32_t kSurrogateHighStart = 0xD800;
constexpr char32_t kSurrogateHighEnd = 0xDBFF;
constexpr char32_t kSurrogateLowStart = 0xDC00;
constexpr char32_t kSurrogateLowEnd = 0xDFFF;

// What the lead byte of each sequence length contributes to the assembled value.
constexpr char32_t kOffsetsFromUtf8[6] = {0x00000000UL, 0x00003080UL, 0x000E2080UL,
                                          0x03C82080UL, 0xFA082080UL, 0x82082080UL};
// Lead byte marks by sequence length.
constexpr unsigned char kFirstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

bool isSurrogate(char32_t ch) {
    return ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd;
}

// Reads one well-formed sequence of the given length.
char32_t assemble(const unsigned char* source, int length) {
    char32_t ch = 0;
    for (int i = 0; i < length; ++i) {
        if (i > 0) {
            ch <<= 6;
        }
        ch += source[i];
    }
    // The bytes were added with their marker bits still in, and the offset takes those out in one
    // step. For C3 A9, (0xC3 << 6) + 0xA9 = 0x3169, less 0x3080 is 0xE9.
    return ch - kOffsetsFromUtf8[length - 1];
}

// Gives 4 for everything from U+10000 up, so a value past U+10FFFF must be replaced before the
// call.
int utf8Length(char32_t ch) {
    if (ch < 0x80)
        return 1;
    if (ch < 0x800)
        return 2;
    if (ch < 0x10000)
        return 3;
    return 4;
}

// Writes ch (at most U+10FFFF) as length bytes from target.
void encode(char32_t ch, int length, unsigned char* target) {
    // Filled from the last byte back, as the low 6 bits come off first. U+00E9 in two bytes: 0xE9
    // gives 0xA9, then 0xE9 >> 6 = 3 with the mark 0xC0 gives 0xC3.
    for (int i = length - 1; i > 0; --i) {
        // The OR sets the top bit and the AND clears the one below it, which makes a continuation
        // byte of the form 10xxxxxx.
        target[i] = static_cast<unsigned char>((ch | 0x80) & 0xBF);
        ch >>= 6;
    }
    target[0] = static_cast<unsigned char>(ch | kFirstByteMark[length]);
}

// The shared walk from UTF-8: emit(ch) returns false when the output is full.
template <typename Emit>
ConversionResult fromUtf8(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                          ConversionFlags flags, Emit emit) {
    ConversionResult result = conversionOK;
    const unsigned char* source = *sourceStart;
    while (source < sourceEnd) {
        int length = utf8SequenceLength(*source);
        // Checked before any later byte is read. A sequence cut off by the end of input therefore
        // counts as exhausted, even if the bytes present are already wrong.
        if (length > sourceEnd - source) {
            result = sourceExhausted;
            break;
        }
        if (!isLegalUTF8Sequence(source, length)) {
            result = sourceIllegal;
            break;
        }
        char32_t ch = assemble(source, length);
        if (ch > kMaxLegalUtf32 || isSurrogate(ch)) {
            if (flags == strictConversion) {
                result = sourceIllegal;
                break;
            }
            ch = kReplacementChar;
        }
        if (!emit(ch)) {
            result = targetExhausted;
            break;
        }
        // The walk moves on only after emit has taken the character, so a full output leaves it
        // for the next call.
        source += length;
    }
    *sourceStart = source;
    return result;
}
} // namespace

// Sorts by range and validates nothing: continuation bytes 80 to BF count as length 1 and are left
// for isLegalUTF8Sequence() to refuse.
int utf8SequenceLength(unsigned char firstByte) {
    if (firstByte < 0xC0)
        return 1;
    if (firstByte < 0xE0)
        return 2;
    if (firstByte < 0xF0)
        return 3;
    if (firstByte < 0xF8)
        return 4;
    if (firstByte < 0xFC)
        return 5;
    return 6;
}

// The length has to be the one utf8SequenceLength() gives for the first byte, since only its range
// is checked here.
bool isLegalUTF8Sequence(const unsigned char* source, int length) {
    if (length < 1 || length > 4) {
        return false;
    }
    // Trailing bytes from the last to the second: all continuation bytes.
    for (int i = length - 1; i >= 2; --i) {
        if (source[i] < 0x80 || source[i] > 0xBF) {
            return false;
        }
    }
    if (length >= 2) {
        unsigned char second = source[1];
        if (second > 0xBF) {
            return false;
        }
        // Some leads narrow the range of the second byte, which shuts out sequences whose bytes
        // have the right form but whose value is not allowed: ED A0 80 would give U+D800.
        switch (source[0]) {
        case 0xE0: // no overlong three-byte forms
            if (second < 0xA0)
                return false;
            break;
        case 0xED: // no surrogates
            if (second < 0x80 || second > 0x9F)
                return false;
            break;
        case 0xF0: // no overlong four-byte forms
            if (second < 0x90)
                return false;
            break;
        case 0xF4: // nothing above U+10FFFF
            if (second < 0x80 || second > 0x8F)
                return false;
            break;
        default:
            if (second < 0x80)
                return false;
            break;
        }
    }
    // Continuation bytes, overlong two-byte leads and leads above F4 never start a sequence.
    return !(source[0] >= 0x80 && source[0] < 0xC2) && source[0] <= 0xF4;
}

ConversionResult convertUTF8toUTF16(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                                    char16_t** targetStart, char16_t* targetEnd, ConversionFlags flags) {
    char16_t* target = *targetStart;
    ConversionResult result = fromUtf8(sourceStart, sourceEnd, flags, [&](char32_t ch) {
        if (ch <= kMaxBmp) {
            if (target >= targetEnd)
                return false;
            *target++ = static_cast<char16_t>(ch);
        } else {
            // A surrogate pair needs room for both units, or neither is written.
            if (targetEnd - target < 2)
                return false;
            // Leaves 20 bits to split in two halves. U+1F600 becomes 0xF600, whose upper ten bits
            // 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
            ch -= 0x10000;
            *target++ = static_cast<char16_t>((ch >> 10) + kSurrogateHighStart);
            *target++ = static_cast<char16_t>((ch & 0x3FF) + kSurrogateLowStart);
        }
        return true;
    });
    *targetStart = target;
    return result;
}

ConversionResult convertUTF8toUTF32(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                                    char32_t** targetStart, char32_t* targetEnd, ConversionFlags flags) {
    char32_t* target = *targetStart;
    ConversionResult result = fromUtf8(sourceStart, sourceEnd, flags, [&](char32_t ch) {
        if (target >= targetEnd)
            return false;
        *target++ = ch;
        return true;
    });
    *targetStart = target;
    return result;
}

ConversionResult convertUTF16toUTF8(const char16_t** sourceStart, const char16_t* sourceEnd,
                                    unsigned char** targetStart, unsigned char* targetEnd,
                                    ConversionFlags flags) {
    ConversionResult result = conversionOK;
    const char16_t* source = *sourceStart;
    unsigned char* target = *targetStart;
    while (source < sourceEnd) {
        // Kept so that every early stop can step back to the first unit of the character, even
        // after a whole pair was read.
        const char16_t* unitStart = source;
        char32_t ch = *source++;
        if (ch >= kSurrogateHighStart && ch <= kSurrogateHighEnd) {
            // The other half may come with the next piece of input, so this is exhaustion in
            // lenient mode too, not an error.
            if (source >= sourceEnd) {
                source = unitStart;
                result = sourceExhausted;
                break;
            }
            char32_t low = *source;
            if (low >= kSurrogateLowStart && low <= kSurrogateLowEnd) {
                // Joins the two ten-bit halves: D83D DE00 gives (0x3D << 10) + 0x200 + 0x10000 =
                // 0x1F600.
                ch = ((ch - kSurrogateHighStart) << 10) + (low - kSurrogateLowStart) + 0x10000;
                ++source;
            } else if (flags == strictConversion) {
                source = unitStart;
                result = sourceIllegal;
                break;
            } else {
                // Only the high surrogate is replaced. The unit after it has not been consumed and
                // is read in the next round.
                ch = kReplacementChar;
            }
        } else if (ch >= kSurrogateLowStart && ch <= kSurrogateLowEnd) {
            if (flags == strictConversion) {
                source = unitStart;
                result = sourceIllegal;
                break;
            }
            ch = kReplacementChar;
        }
        int length = utf8Length(ch);
        if (targetEnd - target < length) {
            source = unitStart;
            result = targetExhausted;
            break;
        }
        encode(ch, length, target);
        target += length;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

ConversionResult convertUTF32toUTF8(const char32_t** sourceStart, const char32_t* sourceEnd,
                                    unsigned char** targetStart, unsigned char* targetEnd,
                                    ConversionFlags flags) {
    ConversionResult result = conversionOK;
    const char32_t* source = *sourceStart;
    unsigned char* target = *targetStart;
    while (source < sourceEnd) {
        // The cursor moves only at the end of the round, so the stops below need no stepping back.
        char32_t ch = *source;
        if (isSurrogate(ch)) {
            if (flags == strictConversion) {
                result = sourceIllegal;
                break;
            }
            ch = kReplacementChar;
        }
        // Out of range: replaced and reported, the walk goes on.
        if (ch > kMaxLegalUtf32) {
            ch = kReplacementChar;
            // Later good characters do not reset this, so sourceIllegal can come back with the
            // whole input converted; a full output overwrites it with targetExhausted.
            result = sourceIllegal;
        }
        int length = utf8Length(ch);
        if (targetEnd - target < length) {
            result = targetExhausted;
            break;
        }
        encode(ch, length, target);
        target += length;
        ++source;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

} // namespace gx
