#pragma once

#include <atomic>
#include <cstdint>

namespace nxf {

// A 32-bit counter changed only atomically; polymorphic so it can sit inside RMI objects.
// It wraps in two's complement (2147483647 + 1 is -2147483648): the arithmetic is done
// unsigned, so a counter that runs long never overflows a signed value.
class CAtomic {
public:
    explicit CAtomic(int32_t value = 0) : _value(uint32_t(value)) {}
    virtual ~CAtomic() = default;
    CAtomic(const CAtomic&) = delete;
    CAtomic& operator=(const CAtomic&) = delete;

    // Both return the value after the change.
    int32_t increment() { return int32_t(_value.fetch_add(1u, std::memory_order_acq_rel) + 1u); }
    int32_t decrement() { return int32_t(_value.fetch_sub(1u, std::memory_order_acq_rel) - 1u); }
    // Returns the value before the subtraction.
    int32_t fetchDecrement() { return int32_t(_value.fetch_sub(1u, std::memory_order_acq_rel)); }
    void set(int32_t value) { _value.store(uint32_t(value), std::memory_order_release); }
    int32_t get() const { return int32_t(_value.load(std::memory_order_acquire)); }

private:
    std::atomic<uint32_t> _value;
};

} // namespace nxf
