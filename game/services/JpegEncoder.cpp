/*
 * Compresses a pixel buffer into JPEG bytes in memory. Rows are stripped of alpha one at a time
 * and fed to libjpeg, whose output buffer is copied to the caller's vector at the end. Library
 * errors don't return through the calls: they jump from onEncoderError back to the setjmp in
 * encode.
 */
#include "game/services/JpegEncoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "base/Log.h"
#include "host/surface/Pixels.h"

#include <jpeglib.h>

namespace {

// manager must stay the first member: libjpeg hands back a pointer to it, which onEncoderError
// casts to the whole struct.
struct EncoderError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default handler ends the process; the
// jump turns an error into a false result instead.
void onEncoderError(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX] = "";
    (*info->err->format_message)(info, text);
    gx::log("jpeg: %s", text);
    std::longjmp(reinterpret_cast<EncoderError*>(info->err)->jump, 1);
}

} // namespace

bool JpegEncoder::encode(const host::Pixels& pixels, float quality, std::vector<unsigned char>& out) {
    out.clear();
    // Guards the row reads below: a 2 by 2 image needs 2 * 2 * 4 = 16 bytes. The factors are
    // widened before multiplying so that the product isn't computed in int.
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.rgba.size() < static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height) * 4)
        return false;

    // Everything the jump skips over lives outside this frame's automatic C++ objects.
    std::vector<unsigned char> row(static_cast<size_t>(pixels.width) * 3);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct info{};
    EncoderError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = onEncoderError;
    // Set before jpeg_create_compress, because that call can already raise an error. setjmp gives
    // 0 at first and 1 after a jump.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(pixels.width);
    info.image_height = static_cast<JDIMENSION>(pixels.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    const float clamped = quality < 0.0f ? 0.0f : (quality > 1.0f ? 1.0f : quality);
    // Maps 0 to 1 onto libjpeg's 0 to 100, rounded: 0.5 gives 50.
    jpeg_set_quality(&info, static_cast<int>(clamped * 100.0f + 0.5f), TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        const unsigned char* source = pixels.at(0, static_cast<int>(info.next_scanline));
        for (int x = 0; x < pixels.width; ++x) {
            // Pixel 2 moves from source bytes 8 to 10 into row bytes 6 to 8; byte 11, its alpha,
            // is skipped.
            row[x * 3] = source[x * 4];
            row[x * 3 + 1] = source[x * 4 + 1];
            row[x * 3 + 2] = source[x * 4 + 2];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Finishing flushes the last data and sets buffer and size, so it has to come before the copy.
    // Destroying info does not free buffer, which stays ours.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    if (buffer != nullptr)
        out.assign(buffer, buffer + size);
    std::free(buffer);
    return !out.empty();
}
