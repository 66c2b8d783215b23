/*
 * Turns raw pixel rows or ready-made texture blocks into complete PNG, JPEG, TIFF, WebP, PVR and
 * PKM files held in byte vectors, and packs bytes as zlib or gzip streams. The pixel encoders feed
 * rows to the format's own library, while the PVR and PKM builders lay out their headers field by
 * field, so a test can choose the values a decoder will read. Rows are tightly packed from the top
 * down, with no padding between them. The functions share no state, and each encoder returns a new
 * vector.
 */
#pragma once

// Encoders that build image files in memory for the decoding tests.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>
#include <zlib.h>

namespace imgtest {

using Bytes = std::vector<unsigned char>;

// libpng hands over its output in pieces; the io pointer is the vector that encodePng registered,
// so appending in call order yields the file.
inline void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// pixels: rows of the colour type's samples; palette/trns used for PNG_COLOR_TYPE_PALETTE.
inline Bytes encodePng(int w, int h, int colorType, int depth, const Bytes& pixels,
                       const std::vector<png_color>& palette = {}, const Bytes& trns = {}) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, pngWrite, nullptr);
    png_set_IHDR(png, info, w, h, depth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency have to be set before png_write_info, which writes the chunks that
    // precede the image data.
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!trns.empty())
        png_set_tRNS(png, info, trns.data(), int(trns.size()), nullptr);
    png_write_info(png, info);
    // Taking the row length from the buffer covers packed depths too: two rows of five 4-bit
    // samples fill 6 bytes, so each row is 3. The height must not be zero.
    size_t rowBytes = pixels.size() / h;
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<unsigned char*>(pixels.data()) + y * rowBytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// One component means grey, anything else is read as RGB. Even at quality 100 JPEG is lossy, so
// decoded samples can differ slightly from the input.
inline Bytes encodeJpeg(int w, int h, int components, const Bytes& pixels) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // A null buffer with size 0 makes jpeg_mem_dest allocate the memory itself. Pointer and size
    // are final only after jpeg_finish_compress, so the copy waits for it, and the caller then
    // frees the buffer.
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buf, &size);
    cinfo.image_width = w;
    cinfo.image_height = h;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so that must be set first; the quality comes after
    // because this call would reset it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(pixels.data()) + cinfo.next_scanline * w * components;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buf, buf + size);
    std::free(buf);
    return out;
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
inline Bytes readFile(const std::string& path) {
    Bytes out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    unsigned char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

// RGBA, 8 bits per sample, through a temporary file (libtiff writes files).
inline Bytes encodeTiff(int w, int h, const Bytes& rgba) {
    const char* temporary = std::getenv("TMPDIR");
    std::string name = std::string(temporary && *temporary ? temporary : "/tmp") + "/gx_image_tiff_XXXXXX";
    char* path = &name[0];
    // mkstemp replaces the X characters in place, so name itself then holds the path of the
    // created file. Only the path is needed, since TIFFOpen opens the file again by name.
    int fd = mkstemp(path);
    close(fd);
    TIFF* tif = TIFFOpen(path, "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Declares the fourth sample as alpha that is not multiplied into the colours.
    uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
    for (int y = 0; y < h; ++y)
        TIFFWriteScanline(tif, const_cast<unsigned char*>(rgba.data()) + y * w * 4, y, 0);
    // Closing writes out the remaining data and the directory, so the file is complete only after
    // this and must not be read earlier.
    TIFFClose(tif);
    Bytes out = readFile(path);
    std::remove(path);
    return out;
}

// The stride is 4 or 3 bytes per pixel, depending on alpha. With the library's default settings,
// colours under fully transparent pixels may change although the encoding is lossless.
inline Bytes encodeWebpLossless(int w, int h, const Bytes& pixels, bool alpha) {
    uint8_t* out = nullptr;
    size_t size = alpha ? WebPEncodeLosslessRGBA(pixels.data(), w, h, w * 4, &out)
                        : WebPEncodeLosslessRGB(pixels.data(), w, h, w * 3, &out);
    Bytes result(out, out + size);
    WebPFree(out);
    return result;
}

// Overwrites four bytes that must already exist, lowest first: 0x01020304 is stored as 04 03 02
// 01.
inline void putLE32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// The same in-place write with the highest byte first: 0x01020304 is stored as 01 02 03 04.
inline void putBE32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

inline Bytes zlibCompress(const Bytes& in) {
    // size goes in as the worst-case capacity and comes back as the length really written, which
    // the resize then trims to.
    uLongf size = compressBound(uLong(in.size()));
    Bytes out(size);
    compress(out.data(), &size, in.data(), uLong(in.size()));
    out.resize(size);
    return out;
}

inline Bytes gzipCompress(const Bytes& in) {
    z_stream s{};
    // 15 is the largest window; adding 16 makes zlib write a gzip header and trailer instead of
    // its own.
    deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&s, uLong(in.size())) + 32);
    s.next_in = const_cast<unsigned char*>(in.data());
    s.avail_in = uInt(in.size());
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    // The output has room for the deflate bound, so one finishing call can consume all input.
    // total_out must be read before deflateEnd.
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// PVR version 2 header (52 bytes) followed by the body.
inline Bytes makePvr2(uint32_t w, uint32_t h, uint32_t type, const Bytes& body, uint32_t mips = 0) {
    Bytes b(52, 0);
    putLE32(b, 0, 52);
    putLE32(b, 4, h);
    putLE32(b, 8, w);
    putLE32(b, 12, mips);
    putLE32(b, 16, type);
    putLE32(b, 20, uint32_t(body.size()));
    std::memcpy(b.data() + 44, "PVR!", 4);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// metadata is a byte count: that many zero bytes go between header and body, so a reader has to
// skip them to find the pixels.
inline Bytes makePvr3(uint32_t w, uint32_t h, uint64_t format, uint32_t flags, uint32_t mips,
                      const Bytes& body, uint32_t metadata = 0) {
    Bytes b(52, 0);
    std::memcpy(b.data(), "PVR\x03", 4);
    putLE32(b, 4, flags);
    putLE32(b, 8, uint32_t(format));
    putLE32(b, 12, uint32_t(format >> 32));
    putLE32(b, 24, h);
    putLE32(b, 28, w);
    putLE32(b, 32, 1);
    putLE32(b, 36, 1);
    putLE32(b, 40, 1);
    putLE32(b, 44, mips);
    putLE32(b, 48, metadata);
    b.insert(b.end(), metadata, 0);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// PKM header plus blocks (blocks default to zero bytes).
inline Bytes makePkm(int w, int h, Bytes blocks = {}) {
    // Rounds up to whole 4x4 blocks: a 5x3 image is stored as 8x4. The header holds the padded
    // size first, then the real one, high byte first.
    int ew = (w + 3) / 4 * 4, eh = (h + 3) / 4 * 4;
    Bytes b = {'P',
               'K',
               'M',
               ' ',
               '1',
               '0',
               0,
               0,
               (unsigned char)(ew >> 8),
               (unsigned char)ew,
               (unsigned char)(eh >> 8),
               (unsigned char)eh,
               (unsigned char)(w >> 8),
               (unsigned char)w,
               (unsigned char)(h >> 8),
               (unsigned char)h};
    // Each block takes 8 bytes, so the 8x4 case above has two blocks and 16 bytes.
    if (blocks.empty())
        blocks.assign(size_t(ew / 4) * (eh / 4) * 8, 0);
    b.insert(b.end(), blocks.begin(), blocks.end());
    return b;
}

} // namespace imgtest
