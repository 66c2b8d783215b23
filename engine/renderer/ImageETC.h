#pragma once

namespace gx {

// The 16-byte PKM header that carries ETC1 data; multi-byte fields are big-endian.
constexpr int kPkmHeaderSize = 16;

// Magic "PKM ", version "10", data type 0, each encoded size within 3 above the real one.
bool pkmIsValid(const unsigned char* header);
unsigned int pkmGetWidth(const unsigned char* header);
unsigned int pkmGetHeight(const unsigned char* header);
unsigned int pkmGetEncodedWidth(const unsigned char* header);
unsigned int pkmGetEncodedHeight(const unsigned char* header);

// Decodes ETC1 blocks ((width + 3) / 4 x (height + 3) / 4 blocks of 8 bytes, which the
// caller guarantees) into out: pixelSize 3 writes R, G, B; pixelSize 2 writes RGB565 low
// byte first. Returns 0, or -1 for any other pixel size (nothing written).
int etc1ImageDecode(const unsigned char* in, unsigned char* out, unsigned int width, unsigned int height,
                    int pixelSize, unsigned int stride);

} // namespace gx
