/*
 * Serves blocks in power-of-two size classes, cut from pages that each keep a stack of free block
 * addresses. mallocNode pops from a page with room or adds a page; free and blockSize find the
 * owning page from the address alone, through an index keyed by the page's 1 MiB granule. Blocks
 * that no page owns go to the C library, which lets both kinds coexist when the plain-malloc
 * option changes. One lock guards the classes and the index, and free keeps emptied pages for
 * reuse.
 */
#include "nxf/memory/CPageAllocator.h"

#include "nxf/memory/CCountHandler.h"

#include <cstdlib>
#include <cstring>

namespace nxf {

namespace {

CCountHandler pageBlocks("CPageAllocator malloc count");

constexpr int kGranuleShift = 20;
constexpr int kMinClass = 3; // 8-byte blocks
// The header is padded so that block payloads keep the C library's alignment.
constexpr size_t kHeaderBytes = 64;

int sizeClassOf(size_t size) {
    // Rounds up to a power of two: 0 to 8 give class 3, 9 gives 4 (16 bytes), 100 gives 7 (128
    // bytes).
    int k = kMinClass;
    while ((size_t(1) << k) < size)
        ++k;
    return k;
}

} // namespace

CPageAllocator::~CPageAllocator() {
    for (SizeClass& sizeClass : _classes) {
        for (Page* page : sizeClass.pages) {
            std::free(page->freeStack);
            std::free(page);
        }
    }
}

// The caller holds the lock. Null means the class is at its page limit or the C library refused.
CPageAllocator::Page* CPageAllocator::newPage(int sizeClass) {
    SizeClass& owner = _classes[sizeClass];
    if (owner.pages.size() >= size_t(kMaxPagesPerClass))
        return nullptr;
    const size_t block = size_t(1) << sizeClass;
    // A block larger than the usual payload gets a page of its own.
    const size_t payload = block > kPagePayload ? block : kPagePayload;
    const size_t count = payload / block;
    static_assert(sizeof(Page) <= kHeaderBytes, "page header must fit its padding");
    Page* page = static_cast<Page*>(std::malloc(kHeaderBytes + payload));
    if (!page)
        return nullptr;
    unsigned char** stack = static_cast<unsigned char**>(std::malloc(count * sizeof(unsigned char*)));
    if (!stack) {
        std::free(page);
        return nullptr;
    }
    page->totalBytes = kHeaderBytes + payload;
    page->blockSize = block;
    page->blockCount = count;
    page->freeCount = count;
    page->freeStack = stack;
    page->payload = reinterpret_cast<unsigned char*>(page) + kHeaderBytes;
    // Ascending addresses on a LIFO stack: blocks go out from the highest address down.
    for (size_t i = 0; i < count; ++i)
        stack[i] = page->payload + i * block;
    owner.pages.push_back(page);
    _index[reinterpret_cast<uintptr_t>(page) >> kGranuleShift] = page;
    return page;
}

void* CPageAllocator::mallocNode(size_t size) {
    if (_plainMalloc)
        return std::malloc(size);
    if (size > kMaxBlock)
        return nullptr;
    const int k = sizeClassOf(size);
    CLightLockGuard guard(_lock);
    SizeClass& sizeClass = _classes[k];
    const size_t pageCount = sizeClass.pages.size();
    Page* page = nullptr;
    // Starts at the page that served last, so full pages are not rescanned on every call.
    for (size_t n = 0; n < pageCount; ++n) {
        const size_t i = (sizeClass.cursor + n) % pageCount;
        if (sizeClass.pages[i]->freeCount > 0) {
            page = sizeClass.pages[i];
            sizeClass.cursor = i;
            break;
        }
    }
    if (!page) {
        page = newPage(k);
        if (!page)
            return nullptr;
        sizeClass.cursor = sizeClass.pages.size() - 1;
    }
    pageBlocks.increment();
    return page->freeStack[--page->freeCount];
}

CPageAllocator::Page* CPageAllocator::findPage(const void* block) const {
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    // A page may run into the next granule. With a page at 0x580000 (granule 5), a block at
    // 0x610000 lies in granule 6, so when that granule has no page, or one starting above the
    // address, the granule before it is tried.
    const uintptr_t granule = address >> kGranuleShift;
    Page* page = nullptr;
    auto it = _index.find(granule);
    if (it != _index.end() && reinterpret_cast<uintptr_t>(it->second) <= address) {
        page = it->second;
    } else {
        it = _index.find(granule - 1);
        if (it != _index.end())
            page = it->second;
    }
    // Only addresses inside a page's payload are ours; anything else came from the C library.
    if (page) {
        const uintptr_t start = reinterpret_cast<uintptr_t>(page->payload);
        if (address < start || address >= start + page->blockCount * page->blockSize)
            page = nullptr;
    }
    return page;
}

void CPageAllocator::free(void* block) {
    if (!block)
        return;
    {
        CLightLockGuard guard(_lock);
        // Routed by owner, not by the plain-malloc flag: the flag may have changed since
        // the block was handed out.
        if (Page* page = findPage(block)) {
            // The block must be the very address handed out; it goes on top and is the page's next
            // to leave.
            page->freeStack[page->freeCount++] = static_cast<unsigned char*>(block);
            pageBlocks.decrement();
            return;
        }
    }
    std::free(block);
}

size_t CPageAllocator::blockSize(const void* block) {
    CLightLockGuard guard(_lock);
    Page* page = findPage(block);
    return page ? page->blockSize : 0;
}

void* CPageAllocator::realloc(void* block, size_t size) {
    if (!block)
        return nullptr;
    const size_t oldSize = blockSize(block);
    if (oldSize == 0)
        return std::realloc(block, size); // a C-library block stays one
    // A smaller request stays in place, such as 40 bytes in a 64-byte block.
    if (size < oldSize)
        return block;
    // The old block is freed only after the copy, so a failure here leaves it with the caller.
    // With plain malloc on, the contents move to a C library block.
    void* fresh = mallocNode(size);
    if (!fresh)
        return nullptr;
    std::memcpy(fresh, block, oldSize < size ? oldSize : size);
    free(block);
    return fresh;
}

} // namespace nxf
