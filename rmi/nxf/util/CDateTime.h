#pragma once

#include <cstdint>

namespace nxf {

// A signed span of milliseconds.
class CInterval {
public:
    constexpr explicit CInterval(int64_t msec = 0) : _msec(msec) {}
    // seconds * 1000 + microseconds / 1000.
    static CInterval fromTime(int64_t seconds, int64_t microseconds);
    // The process-wide zero interval, for operations that take one where none applies.
    static const CInterval& zero();

    int64_t msec() const { return _msec; }
    bool operator==(const CInterval& other) const { return _msec == other._msec; }
    bool operator<(const CInterval& other) const { return _msec < other._msec; }
    bool operator>(const CInterval& other) const { return _msec > other._msec; }

private:
    int64_t _msec;
};

// Milliseconds since 1970-01-01 00:00 UTC with an hour zone. The RMI clock is a cached
// "now" refreshed once per network poll, so every time-out of one poll sees one time.
class CDateTime {
public:
    // A copy of current().
    CDateTime();
    CDateTime(int64_t msec, int16_t zone);
    virtual ~CDateTime() = default;
    CDateTime(const CDateTime&) = default;
    CDateTime& operator=(const CDateTime&) = default;

    // The system time, zone 0.
    static CDateTime now();
    // The RMI clock, or now() while the clock has never been refreshed.
    static CDateTime current();
    // Sets the RMI clock to now().
    static void refresh();
    // seconds * 1000 + microseconds / 1000.
    static int64_t msecFromTimeOfDay(int64_t seconds, int64_t microseconds);

    int64_t msec() const { return _msec; }
    int16_t zone() const { return _zone; }

    // Times of different zones are compared with each one's zone added.
    CInterval operator-(const CDateTime& other) const;
    CDateTime operator+(const CInterval& interval) const;
    CDateTime& operator+=(const CInterval& interval);
    bool operator<(const CDateTime& other) const;
    bool operator<=(const CDateTime& other) const { return !(other < *this); }

private:
    int64_t shiftedMsec() const;

    int16_t _zone = 0;
    int64_t _msec = 0;
};

} // namespace nxf
