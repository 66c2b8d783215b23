/*
 * Checks the golden image comparison against a stored picture by feeding it copies changed by
 * known amounts. The unchanged copy and small changes must pass, larger ones must fail, and the
 * failing compare must leave the frame and a diff image on disk for the test to read back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/surface/PngImage.h"
#include "support/GoldenImage.h"
#include "TestPaths.h"

namespace {

const char* const kGolden = "renderer/builtin-formulas";

host::Pixels golden() {
    host::Pixels pixels;
    EXPECT_TRUE(host::PngImage::read(std::string(VOSTEL_TEST_DATA) + "/golden/" + kGolden + ".png", pixels));
    return pixels;
}

// Changes the green byte of every 97th pixel, starting with pixel 0. Values move towards the
// middle (127 + 40 = 167, 128 - 40 = 88), so the byte cannot wrap at the shifts used here.
void shift(host::Pixels& pixels, int count, int by) {
    for (int i = 0; i < count; ++i) {
        std::uint8_t* p = pixels.rgba.data() + static_cast<size_t>(i) * 4 * 97;
        p[1] = static_cast<std::uint8_t>(p[1] < 128 ? p[1] + by : p[1] - by);
    }
}

} // namespace

// The compare itself: the per-channel tolerance, the pixel budget, and what a mismatch leaves.
TEST(GoldenImage, ToleranceAndBudgetDecideAndAMismatchLeavesImages) {
    if (std::getenv("VOSTEL_UPDATE_GOLDENS"))
        GTEST_SKIP() << "rewriting goldens";
    host::Pixels frame = golden();
    // golden() only records a failed read, so the test has to stop here.
    ASSERT_GT(frame.width, 0);
    EXPECT_TRUE(testsupport::matchesGolden(frame, kGolden));

    const std::string actual = std::string(VOSTEL_BINARY_DIR) + "/golden/" + kGolden + ".actual.png";
    const std::string diff = std::string(VOSTEL_BINARY_DIR) + "/golden/" + kGolden + ".diff.png";
    // Leftovers of an earlier run would satisfy the reads further down.
    std::filesystem::remove(actual);
    std::filesystem::remove(diff);

    host::Pixels near = frame;
    shift(near, 5, 2);
    EXPECT_TRUE(testsupport::matchesGolden(near, kGolden)) << "within the channel tolerance";

    host::Pixels off = frame;
    shift(off, 3, 40);
    EXPECT_TRUE(testsupport::matchesGolden(off, kGolden, {2, 3})) << "within the pixel budget";
    // Three pixels are over the tolerance: a budget of 3 passes and 2 fails.
    const ::testing::AssertionResult result = testsupport::matchesGolden(off, kGolden, {2, 2});
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("3 pixels differ"), std::string::npos) << result.message();

    host::Pixels written;
    ASSERT_TRUE(host::PngImage::read(actual, written));
    EXPECT_EQ(written.rgba, off.rgba);
    ASSERT_TRUE(host::PngImage::read(diff, written));
    EXPECT_EQ(written.at(0, 0)[0], 255) << "a differing pixel is red";
    EXPECT_EQ(written.at(1, 0)[1], written.at(1, 0)[0]) << "the others are grey";

    EXPECT_FALSE(testsupport::matchesGolden(testsupport::crop(frame, 0, 0, 10, 10), kGolden))
        << "size differs";
}
