/*
 * Turns TGA bytes into a heap record with its pixels, colours reordered from the file's blue-first
 * order to red-first. tgaLoadFromData checks the header and the body length before it allocates,
 * then copies the pixels or unpacks them through readRLE. Failures after the null check are
 * reported in the record's status, so a caller must test status and still pass the record to
 * tgaDestroy.
 */
#include "renderer/ImageTGA.h"

#include <cstdlib>
#include <cstring>

#include "base/Data.h"
#include "io/FileUtils.h"

namespace gx {

namespace {

constexpr ssize_t kHeaderSize = 18;
// Treated like a failed allocation: a forged run-length header must not exhaust memory.
constexpr size_t kMaxPixelBytes = size_t(1) << 30;

// Swaps bytes 0 and 2 in place; a fourth byte, if there is one, stays as it is.
void swapRedBlue(unsigned char* pixels, size_t count, int bytesPerPixel) {
    for (size_t i = 0; i < count; ++i) {
        unsigned char* p = pixels + i * bytesPerPixel;
        unsigned char t = p[0];
        p[0] = p[2];
        p[2] = t;
    }
}

// False when the stream ends before every pixel has its value.
bool readRLE(const unsigned char* buffer, ssize_t length, TGAImage* image, size_t pixelCount, int bpp) {
    ssize_t pos = kHeaderSize;
    // Room for the widest depth a header byte can state (255 bits).
    unsigned char pixel[32] = {};
    int pending = 0;
    bool run = false;
    // Counting pixels rather than rows lets a packet run across row ends, and a last packet longer
    // than the image is cut off.
    for (size_t i = 0; i < pixelCount; ++i) {
        if (pending == 0) {
            if (pos >= length)
                return false;
            unsigned char header = buffer[pos++];
            // The packet's first pixel is handled in this same pass, so pending counts only those
            // after it: 0x82 is a run of three, one now and two repeats, and 0x02 is three raw
            // pixels.
            pending = header & 0x7F;
            run = (header & 0x80) != 0;
            if (pos + bpp > length)
                return false;
            std::memcpy(pixel, buffer + pos, bpp);
            pos += bpp;
        } else {
            --pending;
            if (!run) {
                if (pos + bpp > length)
                    return false;
                std::memcpy(pixel, buffer + pos, bpp);
                pos += bpp;
            }
        }
        unsigned char* out = image->imageData + i * bpp;
        std::memcpy(out, pixel, bpp);
        if (bpp >= 3) {
            // Swapped in the output only: pixel keeps the file's order, so every repeat of a run
            // starts from the same bytes.
            out[0] = pixel[2];
            out[2] = pixel[0];
        }
    }
    return true;
}

bool flipRows(TGAImage* image, size_t rowBytes) {
    unsigned char* row = static_cast<unsigned char*>(std::malloc(rowBytes));
    if (!row)
        return false;
    // Swaps rows from the outside in; with a height of 5, rows 0 and 4 then 1 and 3 change places,
    // and row 2 stays.
    for (int y = 0; y < image->height / 2; ++y) {
        unsigned char* a = image->imageData + y * rowBytes;
        unsigned char* b = image->imageData + (image->height - 1 - y) * rowBytes;
        std::memcpy(row, a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row, rowBytes);
    }
    std::free(row);
    return true;
}

} // namespace

TGAImage* tgaLoadFromData(const unsigned char* buffer, ssize_t length) {
    if (!buffer)
        return nullptr;
    auto* image = new TGAImage();
    if (length < kHeaderSize) {
        image->status = TGA_ERROR_MEMORY;
        return image;
    }
    image->type = buffer[2];
    // Sizes above 32767 turn negative here, 40000 becoming -25536, and are refused by the size
    // check below.
    image->width = static_cast<int16_t>(buffer[12] | (buffer[13] << 8));
    image->height = static_cast<int16_t>(buffer[14] | (buffer[15] << 8));
    image->pixelDepth = buffer[16];
    image->flipped = (buffer[17] & 0x20) ? 1 : 0;

    if (image->type == 1) {
        image->status = TGA_ERROR_INDEXED_COLOR;
        return image;
    }
    if (image->type != 2 && image->type != 3 && image->type != 10) {
        image->status = TGA_ERROR_COMPRESSED_FILE;
        return image;
    }
    // A negative or zero size, or a depth below one byte, cannot give a pixel buffer.
    int bpp = image->pixelDepth / 8;
    if (image->width <= 0 || image->height <= 0 || bpp == 0 ||
        size_t(image->width) * size_t(image->height) * bpp > kMaxPixelBytes) {
        image->status = TGA_ERROR_MEMORY;
        return image;
    }
    size_t pixelCount = size_t(image->width) * size_t(image->height);
    size_t total = pixelCount * bpp;
    // Uncompressed pixels must all be in the file, and a run-length stream can give at most
    // 128 pixels per packet of a header byte and one pixel; checked before a buffer is made.
    const size_t bodyLength = size_t(length - kHeaderSize);
    // A 256 x 256 run-length image of 3 bytes per pixel needs at least 65536 / 128 = 512 packets
    // of 4 bytes, so a body under 2048 bytes is refused. This is only a lower bound; readRLE still
    // checks each read.
    if (image->type != 10 ? bodyLength < total : pixelCount / 128 > bodyLength / size_t(1 + bpp)) {
        image->status = TGA_ERROR_READING_FILE;
        return image;
    }
    image->imageData = static_cast<unsigned char*>(std::calloc(total, 1));
    if (!image->imageData) {
        image->status = TGA_ERROR_MEMORY;
        return image;
    }
    if (image->type == 10) {
        // A stream that ends early leaves imageData set and partly filled, the rest zero from
        // calloc, so a non-null buffer does not mean success.
        if (!readRLE(buffer, length, image, pixelCount, bpp)) {
            image->status = TGA_ERROR_READING_FILE;
            return image;
        }
    } else {
        std::memcpy(image->imageData, buffer + kHeaderSize, total);
        if (bpp >= 3)
            swapRedBlue(image->imageData, pixelCount, bpp);
    }
    image->status = TGA_OK;
    if (image->flipped) {
        if (!flipRows(image, size_t(image->width) * bpp)) {
            image->status = TGA_ERROR_MEMORY;
            return image;
        }
        image->flipped = 0;
    }
    return image;
}

TGAImage* tgaLoad(const std::string& filename) {
    Data data = FileUtils::getInstance()->getDataFromFile(filename);
    if (data.isNull())
        return nullptr;
    // The record holds its own copy of the pixels, so the file's bytes may go when this returns.
    return tgaLoadFromData(data.getBytes(), data.getSize());
}

void tgaDestroy(TGAImage* image) {
    if (!image)
        return;
    // Pairs with the calloc and new above. Code that keeps the pixels must set imageData to null
    // first, or they are freed here.
    std::free(image->imageData);
    delete image;
}

} // namespace gx
