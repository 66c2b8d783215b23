/*
 * Exercises CPageAllocator, which rounds requests up to size classes and carves its blocks out of
 * pages, and the CAllocator base that goes to the C library. Most tests build an allocator of
 * their own and return each block to it. The counters are found by name and need not start at
 * zero, so the tests compare them with a value read beforehand.
 */
#include "nxf/memory/CPageAllocator.h"

#include "rmi/nxf/memory/MemoryTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

TEST(PageAllocator, SizeClassesAndLimit) {
    nxf::CPageAllocator allocator;
    // Requests round up to a power of two, with 8 as the smallest block: 0 gives 8, 9 gives 16,
    // 1000 gives 1024, and 0x100001 goes on to 0x200000.
    struct Case {
        size_t request;
        size_t block;
    } cases[] = {
        {0, 8}, {1, 8}, {8, 8}, {9, 16}, {16, 16}, {1000, 1024}, {0x100000, 0x100000}, {0x100001, 0x200000}};
    for (const Case& c : cases) {
        void* block = allocator.mallocNode(c.request);
        ASSERT_NE(block, nullptr) << c.request;
        EXPECT_EQ(allocator.blockSize(block), c.block) << c.request;
        allocator.free(block);
    }
    // The limit is inclusive: 0x4000000 bytes are served, one more yields null.
    EXPECT_EQ(allocator.mallocNode(0x4000000 + 1), nullptr);
    void* largest = allocator.mallocNode(0x4000000);
    ASSERT_NE(largest, nullptr);
    EXPECT_EQ(allocator.blockSize(largest), size_t(0x4000000));
    allocator.free(largest);
}

TEST(PageAllocator, FreshPageHandsOutDescendingAndReusesLastFreed) {
    nxf::CPageAllocator allocator;
    char* first = static_cast<char*>(allocator.mallocNode(64));
    char* second = static_cast<char*>(allocator.mallocNode(64));
    // The second block lies 64 bytes below the first, because a fresh page is used from its high
    // end down.
    EXPECT_EQ(first - second, 64);
    allocator.free(first);
    // 50 rounds up to the 64-byte class, whose most recently freed block is first.
    EXPECT_EQ(allocator.mallocNode(50), first);
    // Blocks of a class are spread over several pages once one page is full, and each
    // one is found again through the page index on free.
    std::vector<void*> blocks;
    for (int i = 0; i < 3 * 1024; ++i) // 3 pages of 1 KiB blocks
        blocks.push_back(allocator.mallocNode(1024));
    for (void* block : blocks)
        EXPECT_EQ(allocator.blockSize(block), 1024u);
    for (void* block : blocks)
        allocator.free(block);
    // It was handed out again by the request for 50 bytes above, so this is not a second free of
    // the same allocation.
    allocator.free(first);
    allocator.free(second);
}

TEST(PageAllocator, CountsBlocksHandedOut) {
    nxf::CPageAllocator allocator;
    const int before = counterValue("CPageAllocator malloc count");
    void* a = allocator.mallocNode(10);
    void* b = allocator.mallocNode(3000);
    EXPECT_EQ(counterValue("CPageAllocator malloc count"), before + 2);
    allocator.free(a);
    allocator.free(b);
    // Freeing null is allowed and must not lower the count.
    allocator.free(nullptr);
    EXPECT_EQ(counterValue("CPageAllocator malloc count"), before);
}

TEST(PageAllocator, ReallocKeepsBelowBlockSizeAndMovesAtIt) {
    nxf::CPageAllocator allocator;
    char* block = static_cast<char*>(allocator.mallocNode(16));
    std::memcpy(block, "0123456789abcdef", 16);
    // 15 is below the block size of 16, so the block stays where it is.
    EXPECT_EQ(allocator.realloc(block, 15), block);
    // At exactly the block size the request falls in the same class: a new block of it.
    char* moved = static_cast<char*>(allocator.realloc(block, 16));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, block);
    EXPECT_EQ(allocator.blockSize(moved), 16u);
    EXPECT_EQ(std::memcmp(moved, "0123456789abcdef", 16), 0);
    char* grown = static_cast<char*>(allocator.realloc(moved, 100));
    EXPECT_EQ(allocator.blockSize(grown), 128u);
    EXPECT_EQ(std::memcmp(grown, "0123456789abcdef", 16), 0);
    // A refusal returns null without freeing, so grown is still owned by the caller and has to be
    // freed at the end.
    EXPECT_EQ(allocator.realloc(grown, 0x4000000 + 1), nullptr);
    EXPECT_EQ(std::memcmp(grown, "0123456789abcdef", 16), 0) << "a refused realloc keeps the old block";
    // Unlike the C function, realloc of null does not allocate.
    EXPECT_EQ(allocator.realloc(nullptr, 10), nullptr);
    allocator.free(grown);
}

TEST(PageAllocator, OptionNinetyNineSwitchesPlainMalloc) {
    nxf::CPageAllocator allocator;
    // Other option numbers leave the mode alone; for 99, a nonzero value turns plain malloc on and
    // zero turns it off.
    allocator.setOption(98, 1);
    EXPECT_FALSE(allocator.plainMalloc());
    allocator.setOption(99, 2);
    EXPECT_TRUE(allocator.plainMalloc());
    const int before = counterValue("CPageAllocator malloc count");
    void* plain = allocator.mallocNode(100);
    ASSERT_NE(plain, nullptr);
    // Size 0 marks a block that belongs to no page, and such blocks are left out of the count as
    // well.
    EXPECT_EQ(allocator.blockSize(plain), 0u) << "a C-library block";
    EXPECT_EQ(counterValue("CPageAllocator malloc count"), before);
    std::memset(plain, 1, 100);
    allocator.setOption(99, 0);
    EXPECT_FALSE(allocator.plainMalloc());
    // Blocks go back to where they came from, whatever the option says now.
    void* paged = allocator.mallocNode(100);
    allocator.free(plain);
    allocator.setOption(99, 1);
    allocator.free(paged);
    allocator.setOption(99, 0);
    // Getting the same address back proves that the block returned to its page's free list
    // although plain malloc was on when it was freed.
    EXPECT_EQ(allocator.mallocNode(100), paged);
    allocator.free(paged);
}

TEST(Allocator, BaseUsesTheCLibraryAndCounts) {
    nxf::CAllocator allocator;
    const int before = counterValue("CAllocator malloc");
    void* block = allocator.allocate(32);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(counterValue("CAllocator malloc"), before + 1);
    // Reallocating replaces one live block by another, so the count stays the same.
    block = allocator.reallocate(block, 64);
    EXPECT_EQ(counterValue("CAllocator malloc"), before + 1);
    allocator.deallocate(block);
    EXPECT_EQ(counterValue("CAllocator malloc"), before);
    const nxf::CAllocatorStats stats = allocator.getStats();
    for (uint64_t value : stats.values)
        EXPECT_EQ(value, 0u);
    // The process-wide allocator is the paged one, and repeated calls return the same object.
    EXPECT_NE(dynamic_cast<nxf::CPageAllocator*>(nxf::CAllocator::instance()), nullptr);
    EXPECT_EQ(nxf::CAllocator::instance(), nxf::CAllocator::instance());
}
