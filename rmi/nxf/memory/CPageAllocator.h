#pragma once

#include "nxf/base/CLightLock.h"
#include "nxf/memory/CAllocator.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace nxf {

// Size-class allocator: 1 MiB pages carved into power-of-two blocks (8 bytes to 64 MiB),
// recycled per class and returned to the system only when the allocator is destroyed.
class CPageAllocator : public CAllocator {
public:
    static constexpr int kClassCount = 27;
    static constexpr int kMaxPagesPerClass = 4096;
    static constexpr size_t kPagePayload = 0x100000;
    static constexpr size_t kMaxBlock = 0x4000000;

    CPageAllocator() = default;
    ~CPageAllocator() override;

    void* allocate(size_t size) override { return mallocNode(size); }
    void* reallocate(void* block, size_t size) override { return realloc(block, size); }
    void deallocate(void* block) override { free(block); }

    // Null above 64 MiB or when the C library refuses a new page.
    void* mallocNode(size_t size);
    // Keeps the block while size is below its block size; null leaves the old block valid.
    void* realloc(void* block, size_t size);
    void free(void* block);

    // Block size of a page block; 0 for an address this allocator did not hand out.
    size_t blockSize(const void* block);

private:
    struct Page {
        size_t totalBytes;
        size_t blockSize;
        size_t blockCount;
        size_t freeCount;
        unsigned char** freeStack;
        unsigned char* payload;
    };
    struct SizeClass {
        size_t cursor = 0;
        std::vector<Page*> pages;
    };

    Page* newPage(int sizeClass);
    Page* findPage(const void* block) const;

    SizeClass _classes[kClassCount];
    std::unordered_map<uintptr_t, Page*> _index; // 1 MiB granule of a page's start -> page
    CLightLock _lock;
};

} // namespace nxf
