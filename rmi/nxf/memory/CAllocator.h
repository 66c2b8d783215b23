#pragma once

#include <cstddef>
#include <cstdint>

namespace nxf {

// Five statistics fields; the base allocator fills them with 0 and nothing reads them.
struct CAllocatorStats {
    uint64_t values[5];
};

// Allocator base: every request goes to the C library. The process-wide instance is a
// CPageAllocator, which honours the plain-malloc option 99.
class CAllocator {
public:
    static constexpr int kOptionPlainMalloc = 99;

    // The process-wide RMI allocator (a CPageAllocator), created on first use and never released.
    static CAllocator* instance();

    CAllocator() = default;
    CAllocator(const CAllocator&) = delete;
    CAllocator& operator=(const CAllocator&) = delete;
    virtual ~CAllocator() = default;

    virtual void* allocate(size_t size);
    virtual void* reallocate(void* block, size_t size);
    virtual void deallocate(void* block);
    virtual void compact() {}
    // Option 99 switches plain-malloc to (flag != 0); other options are ignored.
    virtual void setOption(int option, int flag);
    virtual CAllocatorStats getStats();
    virtual void printStats() {}

    bool plainMalloc() const { return _plainMalloc; }

protected:
    bool _plainMalloc = false;
};

} // namespace nxf
