/*
 * Checks the arithmetic of times and intervals, the effect of zones on comparison, and the stored
 * clock that stands still between refreshes.
 */
#include "nxf/util/CDateTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(DateTime, TimeOfDayToMilliseconds) {
    // Microseconds are cut, not rounded: 12 s and 345678 us give 12345 ms, and 999 us add nothing.
    EXPECT_EQ(nxf::CDateTime::msecFromTimeOfDay(12, 345678), 12345);
    EXPECT_EQ(nxf::CInterval::fromTime(2, 999).msec(), 2000);
    // Spans beyond 24 days must not wrap.
    EXPECT_EQ(nxf::CInterval::fromTime(30 * 86400, 0).msec(), int64_t(30) * 86400 * 1000);
    EXPECT_EQ(nxf::CInterval::zero().msec(), 0);
    const int64_t before = nxf::CDateTime::now().msec();
    EXPECT_GT(before, int64_t(1600000000) * 1000);
    EXPECT_EQ(nxf::CDateTime::now().zone(), 0);
}

// A zone adds 3600000 ms per hour when times are subtracted or compared, so a counts as 28801000.
// Adding an interval changes only the milliseconds and keeps the zone.
TEST(DateTime, ZonesShiftDifferenceAndOrder) {
    const nxf::CDateTime a(1000, 8);
    const nxf::CDateTime b(0, 0);
    EXPECT_EQ((a - b).msec(), 1000 + 8 * 3600000);
    EXPECT_TRUE(b < a);
    EXPECT_FALSE(a < b);
    EXPECT_TRUE(b <= a);
    EXPECT_TRUE(a <= a);
    EXPECT_EQ((nxf::CDateTime(5000, 3) - nxf::CDateTime(2000, 3)).msec(), 3000);

    nxf::CDateTime c = a + nxf::CInterval(250);
    EXPECT_EQ(c.msec(), 1250);
    EXPECT_EQ(c.zone(), 8);
    c += nxf::CInterval(-1250);
    EXPECT_EQ(c.msec(), 0);

    EXPECT_TRUE(nxf::CInterval(1) < nxf::CInterval(2));
    EXPECT_TRUE(nxf::CInterval(3) > nxf::CInterval(2));
    EXPECT_TRUE(nxf::CInterval(2) == nxf::CInterval(2));
}

TEST(DateTime, CurrentHoldsTheRefreshedClock) {
    nxf::CDateTime::refresh();
    const nxf::CDateTime refreshed = nxf::CDateTime::current();
    // Long enough for now() to move past the stored value, which current() and the default
    // constructor must still return.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(nxf::CDateTime::current().msec(), refreshed.msec());
    EXPECT_EQ(nxf::CDateTime().msec(), refreshed.msec());
    EXPECT_GT(nxf::CDateTime::now().msec(), refreshed.msec());
    nxf::CDateTime::refresh();
    EXPECT_GT(nxf::CDateTime::current().msec(), refreshed.msec());
}
