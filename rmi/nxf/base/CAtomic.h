#pragma once

#include <atomic>
#include <cstdint>

namespace nxf {

// A 32-bit counter changed only atomically; polymorphic so it can sit inside RMI objects.
class CAtomic {
public:
    explicit CAtomic(int32_t value = 0) : _value(value) {}
    virtual ~CAtomic() = default;
    CAtomic(const CAtomic&) = delete;
    CAtomic& operator=(const CAtomic&) = delete;

    // Both return the value after the change.
    int32_t increment() { return _value.fetch_add(1, std::memory_order_acq_rel) + 1; }
    int32_t decrement() { return _value.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    // Returns the value before the subtraction.
    int32_t fetchDecrement() { return _value.fetch_sub(1, std::memory_order_acq_rel); }
    void set(int32_t value) { _value.store(value, std::memory_order_release); }
    int32_t get() const { return _value.load(std::memory_order_acquire); }

private:
    std::atomic<int32_t> _value;
};

} // namespace nxf
