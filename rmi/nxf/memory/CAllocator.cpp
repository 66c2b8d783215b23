/*
 * Creates the shared allocator on first use and supplies the plain C library versions of its
 * operations. The counter tracks blocks, not bytes, going up on a successful allocate and down on
 * deallocate.
 */
#include "nxf/memory/CAllocator.h"

#include "nxf/base/CObjectManager.h"
#include "nxf/memory/CCountHandler.h"
#include "nxf/memory/CPageAllocator.h"

#include <atomic>
#include <cstdlib>

namespace nxf {

namespace {
CCountHandler plainBlocks("CAllocator malloc");
std::atomic<CAllocator*> processAllocator{nullptr};
} // namespace

CAllocator* CAllocator::instance() {
    CAllocator* allocator = processAllocator.load(std::memory_order_acquire);
    if (allocator)
        return allocator;
    CLightLockGuard guard(CObjectManager::instance());
    // Another thread may have made it while this one waited; the lock already orders this load, so
    // relaxed is enough.
    allocator = processAllocator.load(std::memory_order_relaxed);
    if (!allocator) {
        allocator = new CPageAllocator();
        processAllocator.store(allocator, std::memory_order_release);
    }
    return allocator;
}

void* CAllocator::allocate(size_t size) {
    void* block = std::malloc(size);
    if (block)
        plainBlocks.increment();
    return block;
}

void* CAllocator::reallocate(void* block, size_t size) {
    // One block replaces another, so the count stays put.
    return std::realloc(block, size);
}

void CAllocator::deallocate(void* block) {
    std::free(block);
    plainBlocks.decrement();
}

void CAllocator::setOption(int option, int flag) {
    if (option == kOptionPlainMalloc)
        _plainMalloc = flag != 0;
}

CAllocatorStats CAllocator::getStats() {
    return CAllocatorStats{{0, 0, 0, 0, 0}};
}

} // namespace nxf
