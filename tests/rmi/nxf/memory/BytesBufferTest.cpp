/*
 * Pins down how CBytesBuffer sizes its block, when it lets go of it, and what it leaves intact
 * when a call fails. The expected capacities follow one rule: start at 2048 bytes and grow by half
 * until the request fits. Failures arrive as CException, and both its code and its text are
 * checked.
 */
#include "nxf/base/CException.h"
#include "nxf/memory/CBytesBuffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

TEST(BytesBuffer, GrowthByHalves) {
    const std::vector<char> bytes(5000, 'x');
    nxf::CBytesBuffer empty(0);
    EXPECT_EQ(empty.capacity(), 0);
    EXPECT_EQ(empty.data(), nullptr);
    empty.append(bytes.data(), 100);
    EXPECT_EQ(empty.capacity(), 2048);

    nxf::CBytesBuffer exact;
    EXPECT_EQ(exact.capacity(), 2048);
    exact.append(bytes.data(), 2048);
    EXPECT_EQ(exact.capacity(), 2048);
    EXPECT_EQ(exact.size(), 2048);

    nxf::CBytesBuffer over;
    // One byte too many for 2048, so a single step of growth follows: 2048 * 1.5 = 3072.
    over.append(bytes.data(), 2049);
    EXPECT_EQ(over.capacity(), 3072);
    over.append(bytes.data(), 2000); // 4049 -> 3072 * 1.5 = 4608
    EXPECT_EQ(over.capacity(), 4608);
    EXPECT_EQ(std::string(over.data(), 4049), std::string(4049, 'x'));
}

TEST(BytesBuffer, EraseDropsFromTheFront) {
    nxf::CBytesBuffer buffer;
    buffer.append("abcdef", 6);
    // Zero and negative counts are ignored; neither may move the data.
    buffer.erase(0);
    buffer.erase(-1);
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), "abcdef");
    buffer.erase(2);
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), "cdef");
    // Erasing the whole content empties the buffer but keeps its block, unlike clear() on a large
    // one.
    buffer.erase(buffer.size());
    EXPECT_EQ(buffer.size(), 0);
    EXPECT_EQ(buffer.capacity(), 2048);
}

TEST(BytesBuffer, ClearKeepsBlocksUpTo102400) {
    nxf::CBytesBuffer kept(102400);
    kept.append("a", 1);
    kept.clear();
    EXPECT_EQ(kept.size(), 0);
    EXPECT_EQ(kept.capacity(), 102400);
    EXPECT_NE(kept.data(), nullptr);

    // One byte above the limit, so clear() gives the block up and data() becomes null.
    nxf::CBytesBuffer released(102401);
    released.clear();
    EXPECT_EQ(released.capacity(), 0);
    EXPECT_EQ(released.data(), nullptr);
    released.append("b", 1); // usable again
    EXPECT_EQ(released.capacity(), 2048);
}

TEST(BytesBuffer, ResizeAndSwap) {
    nxf::CBytesBuffer a;
    a.resize(5000);
    EXPECT_EQ(a.size(), 5000);
    EXPECT_GE(a.capacity(), 5000);
    a.resize(3);
    EXPECT_EQ(a.size(), 3);
    nxf::CBytesBuffer b(0);
    b.append("xy", 2);
    // Comparing the pointer after the swap proves that the blocks change hands and the bytes are
    // not copied.
    const char* aData = a.data();
    a.swap(b);
    EXPECT_EQ(std::string(a.data(), a.size()), "xy");
    EXPECT_EQ(b.data(), aData);
    EXPECT_EQ(b.size(), 3);
}

TEST(BytesBuffer, OutOfMemoryLeavesTheBufferUnchanged) {
    nxf::CBytesBuffer buffer;
    buffer.append("abc", 3);
    try {
        // The request itself equals the largest block CPageAllocator serves, but growing by halves
        // from 2048 steps over it, from about 51.7 to about 77.6 million bytes.
        buffer.reserve(0x4000000); // grows past what the allocator hands out
        FAIL() << "no exception";
    } catch (const nxf::CException& e) {
        EXPECT_EQ(e.code, 10001);
        EXPECT_EQ(e.text, "ExceptionOutOffMemery");
    }
    EXPECT_EQ(buffer.capacity(), 2048);
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), "abc");
    // The largest signed 32-bit size: growing towards it has to end in the exception too.
    EXPECT_THROW(buffer.reserve(0x7FFFFFFF), nxf::CException);
}

TEST(BytesBuffer, ReadOnlyRefusesEveryChange) {
    const char bytes[] = "borrowed";
    nxf::CBytesBuffer view(bytes, 8);
    nxf::CBytesBuffer other;
    // swap() is tried from both sides, because a read-only buffer must not pass its borrowed bytes
    // to a writable one either.
    const std::vector<std::function<void()>> changes = {
        [&] { view.reserve(1); },  [&] { view.append("x", 1); }, [&] { view.clear(); },
        [&] { view.erase(1); },    [&] { view.resize(2); },      [&] { view.swap(other); },
        [&] { other.swap(view); },
    };
    for (const auto& change : changes) {
        try {
            change();
            ADD_FAILURE() << "no exception";
        } catch (const nxf::CException& e) {
            EXPECT_EQ(e.code, 10012);
            EXPECT_EQ(e.text, "ExceptionCodeReadOnly");
        }
    }
    EXPECT_EQ(view.size(), 8);
    EXPECT_EQ(view.data(), bytes);
    EXPECT_EQ(other.size(), 0);
}
