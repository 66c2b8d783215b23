/*
 * Turns PNG or JPEG bytes into straight RGBA, choosing the decoder by the leading bytes. Both
 * paths read the header, check the size, then take pixel memory, and they write the caller's
 * Pixels after decoding has succeeded, so a refusal leaves them as they were. Fatal libjpeg errors
 * arrive by a long jump, which is why that path fills a plain malloc buffer that decode() copies
 * and frees.
 */
#include "host/ui/ImageReader.h"

#include "host/app/Failure.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstring>

namespace host {
namespace {

// The sides are checked before the 64-bit product. 8192 by 2048 is exactly kMaxPixels and passes;
// 8192 by 2049 does not.
bool sizeAllowed(std::int64_t w, std::int64_t h) {
    return w > 0 && h > 0 && w <= ImageReader::kMaxSide && h <= ImageReader::kMaxSide &&
           w * h <= ImageReader::kMaxPixels;
}

bool decodePng(const std::uint8_t* data, std::size_t size, Pixels& out, std::string* reason) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return fail(reason, std::string("bad PNG: ") + image.message);
    if (!sizeAllowed(image.width, image.height)) {
        png_image_free(&image);
        return fail(reason, "PNG too large");
    }
    // The format must be set before PNG_IMAGE_SIZE, which depends on it; libpng converts other
    // colour types to it while reading.
    image.format = PNG_FORMAT_RGBA;
    Pixels pixels;
    pixels.width = static_cast<int>(image.width);
    pixels.height = static_cast<int>(image.height);
    pixels.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.rgba.data(), 0, nullptr)) {
        // Copied out before the image is freed, for use in the reason.
        std::string message = image.message;
        png_image_free(&image);
        return fail(reason, "bad PNG: " + message);
    }
    out = std::move(pixels);
    return true;
}

// The manager must stay the first member: jpegFail casts libjpeg's pointer to it back to the whole
// struct.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which exits the process. It must not return, so it jumps
// back into decodeJpeg.
void jpegFail(j_common_ptr info) {
    JpegError* error = reinterpret_cast<JpegError*>(info->err);
    info->err->format_message(info, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings are dropped, so data that libjpeg can recover from still decodes.
void jpegQuiet(j_common_ptr, int) {}

// No C++ object with a destructor lives in this frame across the long jump.
bool decodeJpeg(const std::uint8_t* data, std::size_t size, std::uint8_t** rgba, int* width, int* height,
                char* message) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.emit_message = jpegQuiet;
    *rgba = nullptr;
    // Errors from the calls below land here. The buffer pointer lives in the caller's variable, so
    // its value survives the jump, and freeing it is harmless while it is still null.
    if (setjmp(error.jump)) {
        std::strncpy(message, error.message, JMSG_LENGTH_MAX);
        jpeg_destroy_decompress(&info);
        std::free(*rgba);
        *rgba = nullptr;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (!sizeAllowed(info.image_width, info.image_height)) {
        std::strncpy(message, "JPEG too large", JMSG_LENGTH_MAX);
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Set after the header is read, which resets the output defaults, and before decompression
    // starts.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    *width = static_cast<int>(info.output_width);
    *height = static_cast<int>(info.output_height);
    std::size_t stride = static_cast<std::size_t>(*width) * 4;
    *rgba = static_cast<std::uint8_t*>(std::malloc(stride * static_cast<std::size_t>(*height)));
    if (!*rgba) {
        std::strncpy(message, "out of memory", JMSG_LENGTH_MAX);
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        // jpeg_read_scanlines advances output_scanline, so the row address is worked out afresh
        // each time round.
        JSAMPROW row = *rgba + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

bool ImageReader::decode(const std::uint8_t* data, std::size_t size, Pixels& out, std::string* reason) {
    static const std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data && size >= 8 && std::memcmp(data, pngSignature, 8) == 0)
        return decodePng(data, size, out, reason);
    if (data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        std::uint8_t* rgba = nullptr;
        int width = 0, height = 0;
        char message[JMSG_LENGTH_MAX] = {};
        if (!decodeJpeg(data, size, &rgba, &width, &height, message))
            return fail(reason, std::string("bad JPEG: ") + message);
        out.width = width;
        out.height = height;
        out.rgba.assign(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
        std::free(rgba);
        return true;
    }
    return fail(reason, "neither PNG nor JPEG");
}

} // namespace host
