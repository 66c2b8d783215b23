/*
 * Tests Image from the outside: format detection, the PNG, JPEG, TIFF and WebP decoders,
 * compressed wrappers, raw pixels, saving, and decoding twice into one object. The inputs are
 * encoded in memory by the test helpers, so the expected pixels can be computed from the source
 * bytes. PNG premultiplication and the JPEG pixel format are static settings shared by all images
 * in the process. A test that changes them must put them back, through ImageSettingsGuard or by
 * hand.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ImageTestSupport.h"
#include "base/Ref.h"
#include "renderer/Image.h"
#include "support/TempFolder.h"
#include "TestPaths.h"

using namespace gx;
using namespace imgtest;

namespace {

// Images are reference counted; tests hold one reference and drop it at scope end.
struct LoadedImage {
    // This is the reference that the destructor drops. Copying a LoadedImage would release the
    // image twice.
    Image* img = new Image();
    ~LoadedImage() { img->release(); }
    Image* operator->() const { return img; }
};

// Makes RGBA pixels whose red and alpha depend on the column and green on the row, so swapped rows
// or channels show up. Alpha runs 60, 90, 120 across three columns, and the bytes wrap from the
// eighth column on.
Bytes rgbaGradient(int w, int h) {
    Bytes px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.insert(px.end(),
                      {(unsigned char)(x * 40), (unsigned char)(y * 40), 200, (unsigned char)(60 + x * 30)});
    return px;
}

// Restores the two static settings after each test that uses it. TearDown also runs when an ASSERT
// leaves the test early, which a reset at the end of the test body would miss.
class ImageSettingsGuard : public ::testing::Test {
protected:
    void TearDown() override {
        Image::setPNGPremultipliedAlphaEnabled(true);
        Image::setDefaultJPGPixelFormat(3);
    }
};

} // namespace

// Turns a string literal into bytes without its closing zero and appends pad zero bytes. Zeros
// inside the literal survive because the length comes from the array size and not from strlen.
template <size_t N> Bytes bytes(const char (&s)[N], size_t pad = 0) {
    Bytes b(s, s + N - 1);
    b.resize(b.size() + pad, 0);
    return b;
}

// Pairs most magics with an input at or just below the shortest length that counts. A JPEG needs 5
// bytes, so its 4-byte magic alone is reported as UNKNOWN.
TEST(ImageDetect, MagicsAndMinimumLengths) {
    // A version 2 header is 52 bytes with its tag at offset 44. A PTX puts 12 bytes in front,
    // which makes 64 bytes and moves the tag to 56.
    Bytes pvr2(52, 0), pvr3 = bytes("PVR\x03", 48), ptx2(64, 0), ptx3(64, 0);
    std::memcpy(pvr2.data() + 44, "PVR!", 4);
    std::memcpy(ptx2.data() + 56, "PVR!", 4);
    std::memcpy(ptx3.data() + 12, "PVR\x03", 4);
    Bytes pkm = makePkm(4, 4);
    Bytes append = {0};
    append.insert(append.end(), pkm.begin(), pkm.end());
    Bytes pvr2Short(pvr2.begin(), pvr2.end() - 1);

    // The append entries split their literals because a hex escape swallows every hex digit after
    // it: "\x04565" would be read as one character. The wrong tag entry shows that marker and tag
    // must agree.
    struct Case {
        const char* name;
        Bytes data;
        Image::Format format;
    } cases[] = {
        {"jpeg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00}, Image::Format::JPG},
        {"jpeg of 4 bytes", {0xFF, 0xD8, 0xFF, 0xE0}, Image::Format::UNKNOWN},
        {"png", bytes("\x89PNG\r\n\x1a\n", 1), Image::Format::PNG},
        {"png of 8 bytes", bytes("\x89PNG\r\n\x1a\n"), Image::Format::UNKNOWN},
        {"tiff II", bytes("II\x2A\0", 1), Image::Format::TIFF},
        {"tiff MM", bytes("MM\0\x2A", 1), Image::Format::TIFF},
        {"webp", bytes("RIFF\0\0\0\0WEBPV"), Image::Format::WEBP},
        {"webp of 12 bytes", bytes("RIFF\0\0\0\0WEBP"), Image::Format::UNKNOWN},
        {"pvr2", pvr2, Image::Format::PVR},
        {"pvr2 of 51 bytes", pvr2Short, Image::Format::UNKNOWN},
        {"pvr3", pvr3, Image::Format::PVR},
        {"ptx over pvr2", ptx2, Image::Format::PTX},
        {"ptx over pvr3", ptx3, Image::Format::PTX},
        {"pkm", pkm, Image::Format::ETC},
        {"append etc", append, Image::Format::APPEND},
        {"append 565",
         bytes("\x04"
               "565",
               5),
         Image::Format::APPEND},
        {"append 4x4",
         bytes("\x05"
               "4x4",
               5),
         Image::Format::APPEND},
        {"append 8x4",
         bytes("\x06"
               "8x4",
               5),
         Image::Format::APPEND},
        {"append wrong tag",
         bytes("\x05"
               "565",
               5),
         Image::Format::UNKNOWN},
        {"njpg", bytes("NJPG\xFF\xD8\xFF\xE0\x00"), Image::Format::NJPG},
        {"njpg of 8 bytes", bytes("NJPG\xFF\xD8\xFF\xE0"), Image::Format::UNKNOWN},
        {"dds", bytes("DDS "), Image::Format::S3TC},
        {"ktx", bytes("\xABKTX 11"), Image::Format::ATITC},
        {"nothing", bytes("hello world"), Image::Format::UNKNOWN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Image::detectFormat(c.data.data(), ssize_t(c.data.size())), c.format) << c.name;
}

// Decodes one RGBA file with premultiplication on and then off, and after that one small file per
// PNG colour type. The setting stays off for the second half, and the fixture turns it back on.
TEST_F(ImageSettingsGuard, PngColourTypesAndPremultiplication) {
    Bytes rgba = rgbaGradient(3, 2);
    Bytes png = encodePng(3, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba);
    {
        LoadedImage img;
        ASSERT_TRUE(img->initWithImageData(png.data(), ssize_t(png.size())));
        EXPECT_EQ(img->getFileType(), Image::Format::PNG);
        EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_EQ(img->getWidth(), 3);
        EXPECT_EQ(img->getHeight(), 2);
        EXPECT_TRUE(img->hasPremultipliedAlpha());
        EXPECT_TRUE(img->hasAlpha());
        EXPECT_EQ(img->getBitPerPixel(), 32);
        ASSERT_EQ(img->getDataLen(), 24);
        for (int i = 0; i < 24; ++i) {
            unsigned int a = rgba[i / 4 * 4 + 3];
            // Multiplies by alpha + 1 and shifts, so alpha 255 leaves a colour unchanged. Blue 200
            // under alpha 60 gives 200 x 61 = 12200, and shifted right by 8 that is 47. Alpha
            // itself is copied.
            unsigned int want = i % 4 == 3 ? a : (rgba[i] * (a + 1)) >> 8;
            EXPECT_EQ(img->getData()[i], want) << i;
        }
    }
    Image::setPNGPremultipliedAlphaEnabled(false);
    {
        LoadedImage img;
        ASSERT_TRUE(img->initWithImageData(png.data(), ssize_t(png.size())));
        EXPECT_FALSE(img->hasPremultipliedAlpha());
        EXPECT_EQ(Bytes(img->getData(), img->getData() + 24), rgba);
    }

    struct Case {
        const char* name;
        Bytes file;
        PixelFormat format;
        Bytes first; // the first pixel's bytes after decoding
    };
    std::vector<png_color> palette = {{10, 20, 30}, {40, 50, 60}};
    // Every colour type ends up with 8 bits per channel. A 1-bit grey of 1 becomes 255, a 16-bit
    // channel keeps its high byte (0x1234 gives 0x12), and a palette index becomes its colour.
    // Index 1 has a tRNS alpha of 0, so the last entry comes out as RGBA.
    Case cases[] = {
        {"grey", encodePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 9}), PixelFormat::I8, {7}},
        {"grey 1 bit", encodePng(8, 1, PNG_COLOR_TYPE_GRAY, 1, {0x80}), PixelFormat::I8, {255}},
        {"grey alpha", encodePng(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {5, 6}), PixelFormat::AI88, {5, 6}},
        {"rgb", encodePng(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}), PixelFormat::RGB888, {1, 2, 3}},
        {"rgb 16 bit",
         encodePng(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}),
         PixelFormat::RGB888,
         {0x12, 0x56, 0x9A}},
        {"palette",
         encodePng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, palette),
         PixelFormat::RGB888,
         {40, 50, 60}},
        {"palette with tRNS",
         encodePng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, palette, {255, 0}),
         PixelFormat::RGBA8888,
         {40, 50, 60, 0}}, // premultiplication is off here
    };
    for (const auto& c : cases) {
        LoadedImage img;
        ASSERT_TRUE(img->initWithImageData(c.file.data(), ssize_t(c.file.size()))) << c.name;
        EXPECT_EQ(img->getRenderFormat(), c.format) << c.name;
        EXPECT_EQ(Bytes(img->getData(), img->getData() + c.first.size()), c.first) << c.name;
    }
}

// Wraps one PNG in three compressed containers. Each has to be unpacked before detection, since
// the file type reported is that of the PNG inside.
TEST(ImageUnwrap, CompressedContainersDecodeLikeThePng) {
    Bytes png = encodePng(2, 2, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    Bytes z = zlibCompress(png);

    // A 16-byte header with the unpacked size at offset 12, high byte first, and then the zlib
    // stream.
    Bytes gxz(16, 0);
    std::memcpy(gxz.data(), "GXZ!", 4);
    putBE32(gxz, 12, uint32_t(png.size()));
    gxz.insert(gxz.end(), z.begin(), z.end());

    // The shorter header: 8 bytes, with the unpacked size at offset 4.
    Bytes nz(8, 0);
    std::memcpy(nz.data(), "NZ!", 3);
    putBE32(nz, 4, uint32_t(png.size()));
    nz.insert(nz.end(), z.begin(), z.end());

    for (const Bytes& wrapped : {gzipCompress(png), gxz, nz}) {
        LoadedImage img;
        ASSERT_TRUE(img->initWithImageData(wrapped.data(), ssize_t(wrapped.size())));
        EXPECT_EQ(img->getFileType(), Image::Format::PNG);
        EXPECT_EQ(img->getWidth(), 2);
        // Byte 11 is the last of 2 x 2 x 3, so the end of the stream has arrived too.
        EXPECT_EQ(img->getData()[11], 12);
    }
    // A wrapper whose stream is damaged ends the decode.
    Bytes broken = gzipCompress(png);
    broken.resize(broken.size() / 2);
    LoadedImage img;
    EXPECT_FALSE(img->initWithImageData(broken.data(), ssize_t(broken.size())));
}

// Follows one JPEG through the pixel formats it can decode to. Plain JPEG obeys the static default
// (3 for RGB888, 4 for RGB565), while the NJPG wrapper gives RGB565 even when the default is 3.
TEST_F(ImageSettingsGuard, JpegTargetsAndNjpg) {
    Bytes rgb;
    // A flat colour has no edges for the compression to blur, so a tolerance of 3 per channel is
    // enough.
    for (int i = 0; i < 16 * 8; ++i)
        rgb.insert(rgb.end(), {200, 100, 40});
    Bytes jpg = encodeJpeg(16, 8, 3, rgb);
    {
        LoadedImage img;
        ASSERT_TRUE(img->initWithImageData(jpg.data(), ssize_t(jpg.size())));
        EXPECT_EQ(img->getFileType(), Image::Format::JPG);
        EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGB888);
        ASSERT_EQ(img->getDataLen(), 16 * 8 * 3);
        EXPECT_NEAR(img->getData()[0], 200, 3);
        EXPECT_NEAR(img->getData()[1], 100, 3);
        EXPECT_NEAR(img->getData()[2], 40, 3);
    }
    Image::setDefaultJPGPixelFormat(2); // refused: not RGB888 or RGB565
    EXPECT_EQ(Image::getDefaultJPGPixelFormat(), 3);

    Bytes njpg = {'N', 'J', 'P', 'G'};
    njpg.insert(njpg.end(), jpg.begin(), jpg.end());
    {
        LoadedImage img;
        ASSERT_TRUE(img->initWithImageData(njpg.data(), ssize_t(njpg.size())));
        EXPECT_EQ(img->getFileType(), Image::Format::NJPG);
        EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGB565);
        ASSERT_EQ(img->getDataLen(), 16 * 8 * 2);
        // Puts the 16-bit pixel together low byte first. The exact fields would be 25, 25 and 5,
        // and each may be off by one.
        unsigned int v = img->getData()[0] | (img->getData()[1] << 8);
        EXPECT_NEAR(int(v >> 11), 200 >> 3, 1);
        EXPECT_NEAR(int((v >> 5) & 0x3F), 100 >> 2, 1);
        EXPECT_NEAR(int(v & 0x1F), 40 >> 3, 1);
    }
    Image::setDefaultJPGPixelFormat(4);
    {
        LoadedImage img;
        ASSERT_TRUE(img->initWithImageData(jpg.data(), ssize_t(jpg.size())));
        EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGB565);
    }
    // The default is still RGB565 here, yet a one-channel JPEG decodes to one byte per pixel.
    Bytes grey(8 * 8, 90);
    Bytes greyJpg = encodeJpeg(8, 8, 1, grey);
    LoadedImage img;
    ASSERT_TRUE(img->initWithImageData(greyJpg.data(), ssize_t(greyJpg.size())));
    EXPECT_EQ(img->getRenderFormat(), PixelFormat::I8);
    EXPECT_EQ(img->getDataLen(), 64);
}

// Both codecs deliver premultiplied colours when the file has alpha, and each rounds in its own
// way, so the expected values are computed separately.
TEST(ImageCodecs, TiffAndWebp) {
    Bytes rgba = rgbaGradient(3, 2);
    Bytes tiff = encodeTiff(3, 2, rgba);
    {
        LoadedImage img;
        ASSERT_TRUE(img->initWithImageData(tiff.data(), ssize_t(tiff.size())));
        EXPECT_EQ(img->getFileType(), Image::Format::TIFF);
        EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_TRUE(img->hasPremultipliedAlpha());
        ASSERT_EQ(img->getDataLen(), 24);
        // The top-left pixel comes first; libtiff premultiplies unassociated alpha.
        EXPECT_EQ(img->getData()[3], rgba[3]);
        // Pixel 3 is the first of the second row in a 3-wide image, which also checks the row
        // order. Its green is (40 x 60 + 127) / 255 = 9.
        EXPECT_EQ(img->getData()[4 * 3 + 1], (rgba[4 * 3 + 1] * rgba[4 * 3 + 3] + 127) / 255);
    }
    {
        Bytes webp = encodeWebpLossless(3, 2, rgba, true);
        LoadedImage img;
        ASSERT_TRUE(img->initWithImageData(webp.data(), ssize_t(webp.size())));
        EXPECT_EQ(img->getFileType(), Image::Format::WEBP);
        EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_TRUE(img->hasPremultipliedAlpha());
        EXPECT_EQ(img->getData()[3], rgba[3]);
        // 200 x 60 / 255 is 47. The tolerance of 1 allows for the decoder's rounding.
        EXPECT_NEAR(img->getData()[2], 200 * rgba[3] / 255, 1);
    }
    {
        // Without alpha there is nothing to premultiply, so the lossless file must return its
        // bytes exactly.
        Bytes rgb = {1, 2, 3, 4, 5, 6};
        Bytes webp = encodeWebpLossless(2, 1, rgb, false);
        LoadedImage img;
        ASSERT_TRUE(img->initWithImageData(webp.data(), ssize_t(webp.size())));
        EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGB888);
        EXPECT_FALSE(img->hasPremultipliedAlpha());
        EXPECT_EQ(Bytes(img->getData(), img->getData() + 6), rgb);
    }
}

// Covers pixels handed over directly and inputs that cannot be loaded. One object is used
// throughout, so failed calls follow a successful one.
TEST(ImageInit, RawDataAndMissingFiles) {
    Bytes px = rgbaGradient(2, 2);
    LoadedImage img;
    // The arguments are data, length, width, height and bits per channel. A width of 0 is refused.
    EXPECT_FALSE(img->initWithRawData(px.data(), 16, 0, 2, 8));
    ASSERT_TRUE(img->initWithRawData(px.data(), 16, 2, 2, 8, true));
    EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(img->hasPremultipliedAlpha());
    EXPECT_EQ(Bytes(img->getData(), img->getData() + 16), px);

    EXPECT_FALSE(img->initWithImageData(nullptr, 10));
    EXPECT_FALSE(img->initWithImageData(px.data(), 0));
    EXPECT_FALSE(img->initWithImageFile("/nonexistent/none.png"));
    // The path is recorded even though loading the file failed.
    EXPECT_EQ(img->getFilePath(), "/nonexistent/none.png");
    // Unrecognised bytes that are no TGA either fail.
    const unsigned char junk[] = "not an image at all";
    EXPECT_FALSE(img->initWithImageData(junk, sizeof junk));
}

// Saves raw RGBA pixels as PNG and as JPEG, reads both files back, and then tries two saves that
// must fail. The second argument false keeps the alpha channel where the file type has one.
TEST(ImageSave, PngUnderExactNameAndJpegWithoutAlpha) {
    // Saves go through the file gate: a folder the program may change.
    testsupport::TempFolder folder("gx-image-save", testsupport::TempFolder::Where::Program);
    std::string dir = folder.slashed();
    Bytes px = rgbaGradient(3, 2);
    LoadedImage img;
    ASSERT_TRUE(img->initWithRawData(px.data(), 24, 3, 2, 8, false));

    // The upper-case extension still selects PNG, and the file must be found under this exact
    // spelling.
    std::string pngName = dir + "gx_image_save_Test.PNG";
    ASSERT_TRUE(img->saveToFile(pngName, false));
    Bytes written = readFile(pngName);
    // Removed before the assertions, so a failure does not leave the file behind.
    std::remove(pngName.c_str());
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(Image::isPng(written.data(), ssize_t(written.size())));
    {
        LoadedImage back;
        // Premultiplying on load would hide the bytes that were stored. This test has no
        // ImageSettingsGuard, so it switches the setting back itself.
        Image::setPNGPremultipliedAlphaEnabled(false);
        ASSERT_TRUE(back->initWithImageData(written.data(), ssize_t(written.size())));
        Image::setPNGPremultipliedAlphaEnabled(true);
        EXPECT_EQ(back->getRenderFormat(), PixelFormat::RGBA8888);
        // The data is taken as premultiplied and written straight: colour x 255 / alpha.
        EXPECT_EQ(back->getData()[3], px[3]);
        // The exact result would be 200 x 255 / 60 = 850, far above what a byte can hold.
        EXPECT_EQ(back->getData()[2], 255); // 200 over alpha 60 clamps
    }

    std::string jpgName = dir + "gx_image_save_test.jpg";
    ASSERT_TRUE(img->saveToFile(jpgName, false));
    written = readFile(jpgName);
    std::remove(jpgName.c_str());
    LoadedImage back;
    ASSERT_TRUE(back->initWithImageData(written.data(), ssize_t(written.size())));
    EXPECT_EQ(back->getFileType(), Image::Format::JPG);
    // The source was RGBA; the JPEG comes back with three channels.
    EXPECT_EQ(back->getRenderFormat(), PixelFormat::RGB888);

    // Formats whose bytes are not 8-bit RGB or RGBA are refused instead of over-read.
    Bytes grey = encodePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 9});
    // A decoded grey PNG holds one byte per pixel, while an RGB writer would take three or more.
    LoadedImage greyImg;
    ASSERT_TRUE(greyImg->initWithImageData(grey.data(), ssize_t(grey.size())));
    EXPECT_FALSE(greyImg->saveToFile(dir + "gx_image_save_grey.png", true));
    // An unwritable place is reported.
    EXPECT_FALSE(img->saveToFile("/nonexistent/dir/x.png", true));
}

// One object is decoded four times, and each result may depend only on the latest input and the
// current settings.
TEST_F(ImageSettingsGuard, SecondDecodeKeepsNothingOfTheFirst) {
    Bytes png = encodePng(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 8});
    LoadedImage img;
    ASSERT_TRUE(img->initWithImageData(png.data(), ssize_t(png.size())));
    EXPECT_TRUE(img->hasPremultipliedAlpha());
    Image::setPNGPremultipliedAlphaEnabled(false);
    ASSERT_TRUE(img->initWithImageData(png.data(), ssize_t(png.size())));
    // The flag was true after the first decode, so it has to be cleared and not merely left alone.
    EXPECT_FALSE(img->hasPremultipliedAlpha());

    Bytes pkm = makePkm(4, 4);
    Bytes twin = {3};
    twin.insert(twin.end(), pkm.begin(), pkm.end());
    twin.insert(twin.end(), pkm.begin(), pkm.end());
    // Gives the object an alpha image and append type 3. The PNG decoded next sets neither, so
    // both must be reset by the new decode.
    ASSERT_TRUE(img->initWithImageData(twin.data(), ssize_t(twin.size())));
    ASSERT_NE(img->getAlphaImage(), nullptr);
    ASSERT_TRUE(img->initWithImageData(png.data(), ssize_t(png.size())));
    EXPECT_EQ(img->getAlphaImage(), nullptr);
    EXPECT_EQ(img->getAppendType(), 0);
    EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGBA8888);
}
