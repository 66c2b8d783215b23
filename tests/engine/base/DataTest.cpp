/*
 * Checks who owns the bytes of a gx::Data as it is copied, moved, filled and emptied, and how
 * ResizableBufferAdapter resizes a Data or a std::string through one interface. Copies must have
 * their own buffer, while fastSet and takeBuffer pass the same pointer in and out. Pointer
 * comparisons tell the two apart, since equal contents alone would not.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/Data.h"
#include "base/ResizableBuffer.h"

namespace {
// Copies the text without its terminating zero, so the result may only be used together with a
// length.
unsigned char* mallocCopy(const char* text) {
    size_t length = std::strlen(text);
    auto* bytes = static_cast<unsigned char*>(std::malloc(length));
    std::memcpy(bytes, text, length);
    return bytes;
}
} // namespace

TEST(DataTest, CopyMoveAndNull) {
    gx::Data data;
    EXPECT_TRUE(data.isNull());
    // A size of zero leaves the Data null even though the source pointer is valid.
    data.copy(reinterpret_cast<const unsigned char*>("abc"), 0);
    EXPECT_TRUE(data.isNull());
    EXPECT_EQ(data.getBytes(), nullptr);

    data.copy(reinterpret_cast<const unsigned char*>("abc"), 3);
    gx::Data copy(data);
    ASSERT_EQ(copy.getSize(), 3);
    EXPECT_NE(copy.getBytes(), data.getBytes());
    EXPECT_EQ(std::memcmp(copy.getBytes(), "abc", 3), 0);

    gx::Data assigned;
    assigned = copy;
    EXPECT_EQ(assigned.getSize(), 3);
    EXPECT_NE(assigned.getBytes(), copy.getBytes());

    gx::Data moved(std::move(data));
    EXPECT_EQ(data.getBytes(), nullptr);
    EXPECT_EQ(data.getSize(), 0);
    EXPECT_EQ(moved.getSize(), 3);

    copy = std::move(moved);
    EXPECT_EQ(moved.getBytes(), nullptr);
    EXPECT_EQ(std::memcmp(copy.getBytes(), "abc", 3), 0);

    // Self-move empties the Data without leaving a freed pointer behind.
    gx::Data& self = copy;
    copy = std::move(self);
    EXPECT_TRUE(copy.isNull());
    EXPECT_EQ(copy.getBytes(), nullptr);
}

TEST(DataTest, NonNullBytesOfSizeZeroCountAsNull) {
    gx::Data data;
    // fastSet keeps the pointer it is given, so isNull() has to judge by size as well as by
    // pointer.
    data.fastSet(mallocCopy("x"), 0);
    EXPECT_TRUE(data.isNull());
    EXPECT_NE(data.getBytes(), nullptr);
}

TEST(DataTest, HandOverWithoutCopies) {
    gx::Data data;
    unsigned char* bytes = mallocCopy("hello");
    data.fastSet(bytes, 5);
    EXPECT_EQ(data.getBytes(), bytes);

    ssize_t size = 0;
    EXPECT_EQ(data.takeBuffer(&size), bytes);
    EXPECT_EQ(size, 5);
    EXPECT_TRUE(data.isNull());

    // After takeBuffer the caller owns the bytes, so the same block can be handed over again. The
    // second take leaves it with the test, which must free it.
    data.fastSet(bytes, 5);
    EXPECT_EQ(data.takeBuffer(nullptr), bytes);
    EXPECT_EQ(data.getBytes(), nullptr);
    std::free(bytes);
}

TEST(DataTest, ResizableBufferAdapters) {
    gx::Data data;
    gx::ResizableBufferAdapter<gx::Data> dataBuffer(&data);
    dataBuffer.resize(4);
    ASSERT_EQ(data.getSize(), 4);
    std::memcpy(dataBuffer.buffer(), "abcd", 4);
    // Shrinking keeps the leading bytes: "abcd" cut to 2 leaves "ab".
    dataBuffer.resize(2);
    EXPECT_EQ(data.getSize(), 2);
    EXPECT_EQ(std::memcmp(data.getBytes(), "ab", 2), 0);
    dataBuffer.resize(0);
    EXPECT_TRUE(data.isNull());

    std::string text;
    gx::ResizableBufferAdapter<std::string> stringBuffer(&text);
    EXPECT_EQ(stringBuffer.buffer(), nullptr);
    stringBuffer.resize(5);
    ASSERT_NE(stringBuffer.buffer(), nullptr);
    EXPECT_EQ(text, std::string(5, '\0'));
}
