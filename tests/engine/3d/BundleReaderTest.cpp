/*
 * Checks a reader that copies elements and length-prefixed strings out of a caller's byte array
 * and can seek in it. Each test hands a small array to init and then follows the position with
 * tell, because a read starts where the one before it stopped.
 */
#include "3d/BundleReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(BundleReaderTest, ReadsCountAPartialLastElementAndStopAtTheEnd) {
    const char bytes[6] = {1, 0, 0, 0, 7, 8};
    gx::BundleReader reader;
    std::uint32_t value = 0;
    // A reader that was never given bytes delivers no elements and refuses even a seek to 0.
    EXPECT_EQ(reader.read(&value, 4, 1), 0);
    EXPECT_FALSE(reader.seek(0, 0));
    reader.init(bytes, 6);
    EXPECT_EQ(reader.read(&value, 4, 1), 1);
    EXPECT_EQ(value, 1u);
    value = 0;
    // Only 7 and 8 are left of the four bytes asked for. They count as one element, and the zeros
    // put into value beforehand stay above them, giving 0x0807 on a little-endian machine.
    EXPECT_EQ(reader.read(&value, 4, 1), 1);
    EXPECT_EQ(value, 0x0807u);
    EXPECT_EQ(reader.tell(), 6);
    EXPECT_EQ(reader.read(&value, 4, 1), 0);
}

TEST(BundleReaderTest, StringsNeedTheirWholeLength) {
    // A length of 3 with 2 bytes after it: empty, the position just after the length.
    const char shortText[6] = {3, 0, 0, 0, 'a', 'b'};
    gx::BundleReader reader;
    reader.init(shortText, 6);
    EXPECT_EQ(reader.readString(), "");
    EXPECT_EQ(reader.tell(), 4);
    // Fewer than four bytes left: empty, the position at the end.
    reader.init(shortText, 3);
    EXPECT_EQ(reader.readString(), "");
    EXPECT_EQ(reader.tell(), 3);
    const char text[6] = {2, 0, 0, 0, 'o', 'k'};
    reader.init(text, 6);
    EXPECT_EQ(reader.readString(), "ok");
    float matrix[16];
    EXPECT_FALSE(reader.readMatrix(matrix));
}

TEST(BundleReaderTest, SeekKeepsThePositionAtOrAboveTheStart) {
    const char bytes[8] = {};
    gx::BundleReader reader;
    reader.init(bytes, 8);
    ASSERT_TRUE(reader.seek(0, 2));
    EXPECT_EQ(reader.tell(), 8);
    char byte = 0;
    EXPECT_EQ(reader.read(&byte, 1, 1), 0);
    // Origin 1 counts from the position, 2 from the end: 8 - 3 = 5, while 5 - 6 and 8 - 9 fall
    // below 0.
    EXPECT_TRUE(reader.seek(-3, 1));
    EXPECT_EQ(reader.tell(), 5);
    EXPECT_FALSE(reader.seek(-6, 1));
    EXPECT_FALSE(reader.seek(-9, 2));
    EXPECT_EQ(reader.tell(), 5);
    EXPECT_FALSE(reader.seek(0, 3));
    // Past the end is kept; reads there deliver nothing.
    EXPECT_TRUE(reader.seek(100, 0));
    EXPECT_EQ(reader.read(&byte, 1, 1), 0);
    EXPECT_EQ(reader.bytesLeft(), 0);
}

} // namespace
