/*
 * Checks rendered frames and texts against stored files, or rewrites those files when the
 * environment asks for it. matchesGolden settles the cheap questions first (rewrite, missing
 * golden, unequal size), then counts the pixels beyond the channel tolerance while building the
 * difference picture in the same pass. The frame and difference pictures are written only on
 * failure, so ones from an earlier run stay after a pass.
 */
#include "support/GoldenImage.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/surface/PngImage.h"
#include "TestPaths.h"

namespace testsupport {

namespace {

// Unset, empty and "0" mean no; any other value, even "false", turns rewriting on.
bool updateRequested() {
    const char* value = std::getenv("VOSTEL_UPDATE_GOLDENS");
    return value && *value && std::strcmp(value, "0") != 0;
}

std::string goldenPath(const std::string& name) {
    return std::string(VOSTEL_GOLDEN_DIR) + "/" + name + ".png";
}

std::string outputPath(const std::string& name, const char* suffix) {
    return std::string(VOSTEL_GOLDEN_OUTPUT_DIR) + "/" + name + suffix;
}

bool writeWithFolder(const std::string& path, const host::Pixels& pixels, std::string* error) {
    std::error_code ignored;
    // Names such as "renderer/grey" need a folder that may not exist yet. The error code form does
    // not throw on a folder failure, and the result of the write is what the caller gets.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    return host::PngImage::write(path, pixels, error);
}

// Alpha counts like the colours. With a tolerance of 2, 100 against 102 passes and 100 against 103
// differs.
bool differs(const std::uint8_t* a, const std::uint8_t* b, int channel) {
    for (int c = 0; c < 4; ++c) {
        if (std::abs(int(a[c]) - int(b[c])) > channel)
            return true;
    }
    return false;
}

} // namespace

// The rectangle must lie inside the picture, as nothing here clips it; rows are copied one by one
// because the source rows may be wider than w.
host::Pixels crop(const host::Pixels& pixels, int x, int y, int w, int h) {
    host::Pixels out;
    out.width = w;
    out.height = h;
    out.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int row = 0; row < h; ++row)
        std::memcpy(out.rgba.data() + static_cast<size_t>(row) * static_cast<size_t>(w) * 4,
                    pixels.at(x, y + row), static_cast<size_t>(w) * 4);
    return out;
}

::testing::AssertionResult matchesGolden(const host::Pixels& actual, const std::string& name,
                                         const GoldenTolerance& tolerance) {
    const std::string golden = goldenPath(name);
    std::string error;
    if (updateRequested()) {
        if (!writeWithFolder(golden, actual, &error))
            return ::testing::AssertionFailure() << "cannot write " << golden << ": " << error;
        return ::testing::AssertionSuccess() << "rewrote " << golden;
    }

    const std::string actualPath = outputPath(name, ".actual.png");
    host::Pixels expected;
    if (!host::PngImage::read(golden, expected, &error)) {
        writeWithFolder(actualPath, actual, nullptr);
        return ::testing::AssertionFailure()
               << "no golden " << golden << " (" << error << "); the frame is in " << actualPath
               << ", VOSTEL_UPDATE_GOLDENS=1 writes the golden";
    }
    // Must come before the loop, which uses the frame's coordinates to read the golden too.
    if (expected.width != actual.width || expected.height != actual.height) {
        writeWithFolder(actualPath, actual, nullptr);
        return ::testing::AssertionFailure()
               << "golden " << golden << " is " << expected.width << "x" << expected.height << ", the frame "
               << actual.width << "x" << actual.height << " (in " << actualPath << ")";
    }

    host::Pixels diff = actual;
    int differing = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const std::uint8_t* a = actual.at(x, y);
            std::uint8_t* d = diff.rgba.data() + (static_cast<size_t>(y) * actual.width + x) * 4;
            if (differs(a, expected.at(x, y), tolerance.channel)) {
                // Only the first hit, scanning rows from the top, sets the position that the
                // message reports.
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
                d[0] = 255;
                d[1] = d[2] = 0;
            } else {
                // Dividing the sum by 9 gives a third of the average, so white becomes 765 / 9 =
                // 85 and the red pixels stand out.
                const auto grey = static_cast<std::uint8_t>((a[0] + a[1] + a[2]) / 9);
                d[0] = d[1] = d[2] = grey;
            }
            d[3] = 255;
        }
    }
    if (differing <= tolerance.pixels)
        return ::testing::AssertionSuccess();

    const std::string diffPath = outputPath(name, ".diff.png");
    // Errors are dropped here so that a failed write cannot hide the mismatch itself.
    writeWithFolder(actualPath, actual, nullptr);
    writeWithFolder(diffPath, diff, nullptr);
    const std::uint8_t* a = actual.at(firstX, firstY);
    const std::uint8_t* e = expected.at(firstX, firstY);
    return ::testing::AssertionFailure()
           << differing << " pixels differ from " << golden << " by more than " << tolerance.channel
           << " (budget " << tolerance.pixels << "); first at " << firstX << "," << firstY << ": "
           << int(a[0]) << " " << int(a[1]) << " " << int(a[2]) << " " << int(a[3]) << " instead of "
           << int(e[0]) << " " << int(e[1]) << " " << int(e[2]) << " " << int(e[3]) << ". See " << actualPath
           << " and " << diffPath;
}

::testing::AssertionResult matchesGoldenText(const std::string& text, const std::string& path) {
    if (updateRequested()) {
        std::ofstream(path) << text;
        return ::testing::AssertionSuccess() << "rewrote " << path;
    }
    // A file that cannot be opened reads as empty, so the message then gives its size as 0 bytes.
    std::ifstream in(path);
    std::stringstream golden;
    golden << in.rdbuf();
    if (golden.str() == text)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << path << " differs (" << golden.str().size() << " bytes, the text "
                                         << text.size() << "); VOSTEL_UPDATE_GOLDENS=1 writes the golden";
}

} // namespace testsupport
