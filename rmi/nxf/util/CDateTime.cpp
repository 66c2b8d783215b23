/*
 * Implements millisecond time arithmetic and the cached process clock. refresh() samples the
 * system time into one shared, locked slot; current() and the default constructor read that slot,
 * so times taken between two refreshes are equal. Until a refresh has filled the slot, reads fall
 * through to the live system time.
 */
#include "nxf/util/CDateTime.h"

#include "nxf/base/CLightLock.h"

#include <chrono>

namespace nxf {

namespace {

constexpr int64_t kMsecPerHour = 3600000;

struct Clock {
    CLightLock lock;
    CDateTime time{0, 0};
};

// Built on first use, so the clock is ready even when another static initialiser asks for the
// time.
Clock& rmiClock() {
    static Clock clock;
    return clock;
}

const CInterval zeroInterval(0);

} // namespace

CInterval CInterval::fromTime(int64_t seconds, int64_t microseconds) {
    return CInterval(CDateTime::msecFromTimeOfDay(seconds, microseconds));
}

const CInterval& CInterval::zero() {
    return zeroInterval;
}

CDateTime::CDateTime() : CDateTime(current()) {}

CDateTime::CDateTime(int64_t msec, int16_t zone) : _zone(zone), _msec(msec) {}

int64_t CDateTime::msecFromTimeOfDay(int64_t seconds, int64_t microseconds) {
    // 64-bit on purpose: a 32-bit product wraps for spans above 24 days.
    return seconds * 1000 + microseconds / 1000;
}

CDateTime CDateTime::now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const int64_t micro = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
    return CDateTime(msecFromTimeOfDay(micro / 1000000, micro % 1000000), 0);
}

CDateTime CDateTime::current() {
    Clock& clock = rmiClock();
    {
        // The time is copied out under the lock, since refresh() may replace it from another
        // thread.
        CLightLockGuard guard(clock.lock);
        if (clock.time.msec() != 0)
            return clock.time;
    }
    return now();
}

void CDateTime::refresh() {
    const CDateTime time = now();
    Clock& clock = rmiClock();
    CLightLockGuard guard(clock.lock);
    clock.time = time;
}

int64_t CDateTime::shiftedMsec() const {
    // Zone 8 at msec 0 gives 28800000, so it ranks equal to zone 0 at msec 28800000.
    return _msec + int64_t(_zone) * kMsecPerHour;
}

CInterval CDateTime::operator-(const CDateTime& other) const {
    if (_zone == other._zone)
        return CInterval(_msec - other._msec);
    return CInterval(shiftedMsec() - other.shiftedMsec());
}

CDateTime CDateTime::operator+(const CInterval& interval) const {
    return CDateTime(_msec + interval.msec(), _zone);
}

CDateTime& CDateTime::operator+=(const CInterval& interval) {
    _msec += interval.msec();
    return *this;
}

bool CDateTime::operator<(const CDateTime& other) const {
    if (_zone == other._zone)
        return _msec < other._msec;
    return shiftedMsec() < other.shiftedMsec();
}

} // namespace nxf
