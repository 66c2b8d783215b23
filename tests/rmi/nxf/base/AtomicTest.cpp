/*
 * Steps a 32-bit counter across both ends of its range and across zero, checking what each
 * operation returns.
 */
#include "nxf/base/CAtomic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
} // namespace

// Built with UBSan, a signed overflow inside the counter fails the run.
TEST(Atomic, WrapsInTwosComplementAtBothEnds) {
    nxf::CAtomic counter(kMax - 1);
    EXPECT_EQ(counter.increment(), kMax);
    EXPECT_EQ(counter.increment(), kMin);
    EXPECT_EQ(counter.increment(), kMin + 1);
    EXPECT_EQ(counter.get(), kMin + 1);

    counter.set(kMin);
    EXPECT_EQ(counter.decrement(), kMax);
    counter.set(kMin);
    // Returns the value before the step, where decrement() above returned the one after it; the
    // counter moves on to kMax in both cases.
    EXPECT_EQ(counter.fetchDecrement(), kMin);
    EXPECT_EQ(counter.get(), kMax);

    counter.set(-1);
    EXPECT_EQ(counter.increment(), 0);
    EXPECT_EQ(counter.decrement(), -1);
}
