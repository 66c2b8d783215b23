/*
 * Checks the ways an Image comes about here: from encoded PNG or JPEG bytes and from drawing a
 * view. Encoded input is read from the fuzz corpus in the source tree, and results are read back
 * as pixels of four channels, red, green, blue and alpha. Sizes are tested in both units, since
 * size() is in points, the pixel count divided by the scale.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "host/ui/Image.h"
#include "host/ui/ImageReader.h"
#include "host/ui/View.h"

namespace {

// A file that cannot be opened yields an empty vector, not an error, so a wrong path shows up in
// the caller's checks. Binary mode keeps the bytes free of newline translation.
std::vector<std::uint8_t> corpusFile(const std::string& name) {
    std::ifstream in(std::string(VOSTEL_SOURCE_DIR) + "/tests/fuzz/view_image/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ImageReading, DecodesPngAndJpegAndRefusesWhatItCannotHold) {
    struct Row {
        const char* file;
        bool decodes;
        int width, height;
        const char* reason;
    };
    // A width or height of 0 means the size is not compared, as for baseline.jpg, and an empty
    // reason is not compared either.
    const Row rows[] = {
        {"seeds/rgba.png", true, 4, 3, ""},
        {"seeds/palette.png", true, 3, 2, ""},
        {"seeds/grey16.png", true, 2, 2, ""},
        {"seeds/baseline.jpg", true, 0, 0, ""},
        {"regressions/huge-png-header", false, 0, 0, "PNG too large"},
        {"regressions/progressive-jpeg-30000-square", false, 0, 0, "JPEG too large"},
        {"regressions/jpeg-cut-short", false, 0, 0, "bad JPEG"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        std::vector<std::uint8_t> bytes = corpusFile(r.file);
        ASSERT_FALSE(bytes.empty());
        host::Pixels pixels;
        std::string reason;
        EXPECT_EQ(host::ImageReader::decode(bytes.data(), bytes.size(), pixels, &reason), r.decodes)
            << reason;
        if (r.width) {
            EXPECT_EQ(pixels.width, r.width);
        }
        if (r.height) {
            EXPECT_EQ(pixels.height, r.height);
        }
        if (*r.reason) {
            // Matches a part of the message, so the decoder may add detail around it.
            EXPECT_NE(reason.find(r.reason), std::string::npos) << reason;
        }
    }
    host::Pixels none;
    std::string reason;
    const std::uint8_t text[] = "GIF89a not ours";
    EXPECT_FALSE(host::ImageReader::decode(text, sizeof text, none, &reason));
    EXPECT_EQ(reason, "neither PNG nor JPEG");
    // The refusal that decode reports with a reason comes out of fromBytes as null.
    EXPECT_EQ(host::Image::fromBytes(text, sizeof text), nullptr);
}

TEST(ImageReading, PalettePngKeepsItsTransparencyThroughAnImage) {
    std::vector<std::uint8_t> bytes = corpusFile("seeds/palette.png");
    auto image = host::Image::fromBytes(bytes.data(), bytes.size(), 2.0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size().width, 1.5); // 3 pixels at scale 2
    host::Pixels back = image->pixels();
    // Row 0: palette entries 0, 1, 2 = red opaque, green half, blue clear.
    EXPECT_EQ(back.at(0, 0)[0], 255);
    EXPECT_EQ(back.at(0, 0)[3], 255);
    // At alpha 128 a premultiplied green of 255 is about 128, and dividing it back can miss by a
    // little, hence the tolerance of 2.
    EXPECT_NEAR(back.at(1, 0)[1], 255, 2); // unpremultiplied again within rounding
    EXPECT_EQ(back.at(1, 0)[3], 128);
    // Only alpha is compared, since a colour multiplied by zero cannot be recovered.
    EXPECT_EQ(back.at(2, 0)[3], 0);
    // One turn makes 3 by 2 pixels into 2 by 3, so the width is 2 / 2 = 1 point.
    EXPECT_EQ(image->turned(1)->size().width, 1.0);
}

} // namespace

namespace {

TEST(ImageOfAView, DrawsTheSubtreeAtItsScaleWhereverTheViewStands) {
    // The card stands away from the origin, so the drawing has to start at the card's own corner.
    // Its 40 by 20 points at scale 2 make 80 by 40 pixels.
    auto card = std::make_shared<host::View>(host::Rect(300, 200, 40, 20));
    card->setBackgroundColor(host::Color::rgb(255, 0, 0));
    auto corner = std::make_shared<host::View>(host::Rect(30, 10, 10, 10));
    corner->setBackgroundColor(host::Color::rgb(0, 0, 255));
    card->addSubview(corner);
    auto image = host::Image::fromView(*card, 2.0);
    EXPECT_EQ(image->pixelWidth(), 80);
    EXPECT_EQ(image->pixelHeight(), 40);
    EXPECT_EQ(image->size().width, 40);
    host::Pixels p = image->pixels();
    EXPECT_EQ(p.at(2, 2)[0], 255);
    // The corner view covers points 30 to 40 across and 10 to 20 down, which is pixels 60 to 80
    // and 20 to 40. The pixel at (2, 2) above shows the card alone.
    EXPECT_EQ(p.at(78, 38)[2], 255); // the subview, bottom right
    EXPECT_EQ(p.at(78, 38)[0], 0);
}

} // namespace
