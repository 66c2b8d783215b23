/*
 * Passes RGBA8 buffers to and from libpng's simplified API, which reports errors through a return
 * value and a message in the png_image.
 */
#include "host/surface/PngImage.h"

#include <png.h>

#include <cstring>

#include "host/app/Failure.h"

namespace host {

bool PngImage::write(const std::string& path, const Pixels& pixels, std::string* reason) {
    // The product is computed in size_t; a 2x3 image must bring exactly 24 bytes, since libpng
    // gets a bare pointer and cannot notice a short buffer.
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.rgba.size() != static_cast<std::size_t>(pixels.width) * pixels.height * 4)
        return fail(reason, "bad pixel buffer");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels.width);
    image.height = static_cast<png_uint_32>(pixels.height);
    image.format = PNG_FORMAT_RGBA;
    // Row stride 0 tells libpng that the rows are tightly packed.
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.rgba.data(), 0, nullptr))
        return fail(reason, path + ": " + image.message);
    return true;
}

bool PngImage::read(const std::string& path, Pixels& pixels, std::string* reason) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return fail(reason, path + ": " + image.message);
    // Must follow the header read, which fills in the file's own format; PNG_IMAGE_SIZE and the
    // conversion go by this one.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> buffer(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
        std::string text = path + ": " + image.message;
        png_image_free(&image);
        return fail(reason, text);
    }
    // Reached only after a complete decode, so a failed read leaves the caller's picture
    // unchanged.
    pixels.width = static_cast<int>(image.width);
    pixels.height = static_cast<int>(image.height);
    pixels.rgba = std::move(buffer);
    return true;
}

} // namespace host
