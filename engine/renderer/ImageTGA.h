#pragma once

#include <cstdint>
#include <string>

#include <sys/types.h>

namespace gx {

enum TGAStatus {
    TGA_OK = 0,
    TGA_ERROR_READING_FILE = 2,
    TGA_ERROR_INDEXED_COLOR = 3,
    TGA_ERROR_MEMORY = 4,
    TGA_ERROR_COMPRESSED_FILE = 5,
};

// What the TGA reader found; imageData holds width x height x pixelDepth / 8 bytes.
struct TGAImage {
    int status = TGA_OK;
    uint8_t type = 0;
    uint8_t pixelDepth = 0;
    int16_t width = 0;
    int16_t height = 0;
    unsigned char* imageData = nullptr;
    int flipped = 0;
};

// Null for null bytes; otherwise a record whose status tells the outcome.
TGAImage* tgaLoadFromData(const unsigned char* buffer, ssize_t length);
// Reads the whole file through FileUtils; null when it is empty or unreadable.
TGAImage* tgaLoad(const std::string& filename);
// Frees the pixels and the record; null is ignored.
void tgaDestroy(TGAImage* image);

} // namespace gx
