/*
 * Shared helpers for the tile-map tests: they find the fixture maps, have a script re-encode them,
 * write files and compare geometry. The checks return an AssertionResult, so a test wraps them in
 * EXPECT_TRUE or ASSERT_TRUE and a failure prints the values or the command.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "support/TempFolder.h"
#include "TestPaths.h"

// The fixture maps of tests/data/tilemaps, written by the tile-map editor, and their
// re-encodings in every layer encoding by tests/support/tmx_writer.py.
namespace tilemaps {

// These names are the <encoding> part of the files that writeEncodings leaves, as in
// ortho.zlib.tmx.
inline const char* const kEncodings[] = {"xml", "csv", "base64", "zlib", "gzip", "zstd"};
inline const char* const kMaps[] = {"ortho", "iso", "hex", "staggered"};

inline std::string fixture(const std::string& name) {
    return VOSTEL_TEST_DATA "/tilemaps/" + name;
}

// Writes <map>.<encoding>.tmx for every encoding into the folder, with the tilesets.
inline ::testing::AssertionResult writeEncodings(const std::string& map, const std::string& folder) {
    // The quotes keep a path with spaces in one argument.
    const std::string command = "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/tmx_writer.py '" +
                                fixture(map + ".tmx") + "' '" + folder + "'";
    // Any status but 0 counts as failure, whether the interpreter did not start or the script gave
    // up.
    if (std::system(command.c_str()) != 0)
        return ::testing::AssertionFailure() << "failed: " << command;
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult same(const gx::Vec2& a, const gx::Vec2& b) {
    // The engine's own equals decides, so its tolerance applies here too.
    if (a.equals(b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}

inline ::testing::AssertionResult same(const gx::Size& a, const gx::Size& b) {
    if (a.equals(b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << a.width << " x " << a.height << " is not " << b.width << " x " << b.height;
}

inline ::testing::AssertionResult same(const gx::Rect& a, const gx::Rect& b) {
    if (a.equals(b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.origin.x << ", " << a.origin.y << ", " << a.size.width << ", " << a.size.height
           << ") is not (" << b.origin.x << ", " << b.origin.y << ", " << b.size.width << ", "
           << b.size.height << ")";
}

inline void writeFile(const std::string& path, const std::string& text) {
    // Binary mode keeps a byte of 10 inside an image from being widened to a line ending on
    // platforms that do so. The stream closes on return, so the caller can read the file at once.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

} // namespace tilemaps
