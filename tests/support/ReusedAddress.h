#pragma once

// A base for test classes whose objects all live in one block of memory, each taking the
// block the last one freed, the way an allocator hands a freed block to the next object of
// about its size: a holder that remembers an object by its address alone then meets another
// object there. One such object lives at a time.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace testsupport {

class ReusedAddress {
public:
    static void* operator new(std::size_t size) { return take(size); }
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return take(size); }
    static void operator delete(void* block) noexcept { give(block); }
    static void operator delete(void* block, const std::nothrow_t&) noexcept { give(block); }

    // Where every such object lives.
    static void* address() { return block(); }

private:
    static constexpr std::size_t kBlockSize = 16384;

    static unsigned char* block() {
        alignas(std::max_align_t) static unsigned char bytes[kBlockSize];
        return bytes;
    }
    static bool& taken() {
        static bool inUse = false;
        return inUse;
    }
    static void* take(std::size_t size) {
        // A second live object, or one too big, would break what the tests rely on.
        if (size > kBlockSize || taken())
            std::abort();
        taken() = true;
        return block();
    }
    static void give(void* freed) {
        if (freed == block())
            taken() = false;
    }
};

// An object of class Base that lives in the one block.
template <class Base> class AtReusedAddress : public Base, public ReusedAddress {
public:
    using Base::Base;
};

} // namespace testsupport
