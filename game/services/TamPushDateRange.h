#pragma once

// One quiet interval in which no local notification may fire: dates in seconds since
// 1970 (UTC).
struct TamPushDateRange {
    double startDate = 0.0;
    double endDate = 0.0;
};
