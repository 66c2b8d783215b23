/*
 * Checks when local notifications fire and what they carry, with the clock, the time zone and the
 * first weekday fixed. A notification passes through two lists: an add call puts it in the
 * platform centre's collected(), and active() hands it to the host's scheduled(), numbered by fire
 * date. Both lists and the quiet intervals outlast a call, so tests that run several cases make a
 * new platform centre for each. The last test takes the same path from Lua, started by the shell's
 * custom events.
 */
#include "ServicesTestSupport.h"

#include <ctime>
#include <string>
#include <vector>

#include "event/EventDispatcher.h"
#include "game/services/TamPushNotificationCenter.h"
#include "game/services/TamPushNotificationCenter_iOS.h"
#include "host/device/DateSource.h"
#include "host/device/LocalNotificationCenter.h"
#include "host/device/Locale.h"

namespace gametest {
namespace {

// A fixed Wednesday, 2026-12-16 10:00:00, in a zone one hour east of UTC (no summer time
// in December), with weeks starting on Monday: the calendar's weekday number of the day is 3.
class LocalNotificationTest : public ScriptServicesTest {
protected:
    void SetUp() override {
        ScriptServicesTest::SetUp();
        // The tests dispatch the custom events the shell would.
        gx::Director::getInstance()->getEventDispatcher()->setEnabled(true);
        const char* zone = std::getenv("TZ");
        // Copied at once, because a later change to the environment may invalidate the pointer
        // getenv returned.
        savedZone = zone != nullptr ? zone : "";
        hadZone = zone != nullptr;
        host::DateSource::setTimeZone("Europe/Berlin");
        host::Locale::setFirstWeekday(2);
        // at() converts through the zone set above, so the zone has to come first; 10:00 here is
        // 09:00 UTC.
        host::DateSource::setNow(at(16, 10, 0, 0));
        host::LocalNotificationCenter::shared().reset();
        // A run of the game earlier in the program may have made the centre on another Director.
        TamPushNotificationCenter::destroyInstance();
        TamPushNotificationCenter_iOS::destroyInstance();
        platform = TamPushNotificationCenter_iOS::getInstance();
    }

    void TearDown() override {
        TamPushNotificationCenter::destroyInstance();
        TamPushNotificationCenter_iOS::destroyInstance();
        host::LocalNotificationCenter::shared().reset();
        host::DateSource::clearNow();
        host::Locale::setFirstWeekday(0);
        host::DateSource::setTimeZone(hadZone ? savedZone : "");
        gx::Director::getInstance()->getEventDispatcher()->setEnabled(false);
        ScriptServicesTest::TearDown();
    }

    // December 2026, local time.
    static double at(int day, int hour, int minute, int second) {
        // tm counts years from 1900 and months from 0, so 11 is December. The zeroed tm_isdst
        // means no summer time, which holds for the whole month.
        std::tm local{};
        local.tm_year = 2026 - 1900;
        local.tm_mon = 11;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        double seconds = 0.0;
        // EXPECT and not ASSERT: a fatal check returns without a value, which does not compile in
        // a function that returns double.
        EXPECT_TRUE(host::DateSource::fromLocal(local, seconds));
        return seconds;
    }

    // Reads the host's list, so notifications still waiting in the platform centre's collected()
    // do not show up here.
    static std::vector<double> fireDates() {
        std::vector<double> dates;
        for (const host::LocalNotification& notification :
             host::LocalNotificationCenter::shared().scheduled())
            dates.push_back(notification.fireDate);
        return dates;
    }

    // Points at the singleton, so a test that calls destroyInstance has to fetch it again before
    // the next use.
    TamPushNotificationCenter_iOS* platform = nullptr;
    std::string savedZone;
    bool hadZone = false;
};

// Weekday numbers count from 0 at the locale's first day of the week. With weeks from Monday the
// fixed Wednesday is 2, and "0,4" gives Monday the 21st and then Friday the 18th: the dates keep
// the order of the list, not of the calendar. An empty list stands for all seven days, 0 to 6.
TEST_F(LocalNotificationTest, NextWeekdayFollowsTheLocalesFirstWeekday) {
    struct Case {
        int firstWeekday;
        const char* time;
        const char* weekDays;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {2, "12:00:00", "2", {at(16, 12, 0, 0)}}, // today, later
        {2, "09:00:00", "2", {at(23, 9, 0, 0)}},  // today, already past: next week
        {2, "10:00:00", "2", {at(23, 10, 0, 0)}}, // exactly now counts as past
        {2, "12:00:00", "0,4", {at(21, 12, 0, 0), at(18, 12, 0, 0)}},
        {1, "12:00:00", "2", {at(22, 12, 0, 0)}}, // weeks from Sunday: today is 4, so 2 is Tuesday
        {2,
         "12:00:00",
         "",
         {at(21, 12, 0, 0), at(22, 12, 0, 0), at(16, 12, 0, 0), at(17, 12, 0, 0), at(18, 12, 0, 0),
          at(19, 12, 0, 0), at(20, 12, 0, 0)}},
        {2, "25:00:00", "2", {}}, // not a time of day: nothing
        // Numbers that name no weekday (0 to 6) add nothing; 2147483648 overflowed the offset.
        {2, "12:00:00", "2147483648", {}},
        {2, "12:00:00", "7,-1,-2147483649,99999999999999999999,2", {at(16, 12, 0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.time) + " [" + c.weekDays + "] first " + std::to_string(c.firstWeekday));
        // collected() grows with each add, so a centre kept from the previous case would bring its
        // dates along.
        TamPushNotificationCenter_iOS::destroyInstance();
        platform = TamPushNotificationCenter_iOS::getInstance();
        host::Locale::setFirstWeekday(c.firstWeekday);
        // The date is worked out during this call, which is why the first weekday is set before
        // it.
        platform->addLocalNotificationAtNextTime(c.time, "body", c.weekDays);
        std::vector<double> dates;
        for (const host::LocalNotification& notification : platform->collected())
            dates.push_back(notification.fireDate);
        EXPECT_EQ(dates, c.expected);
    }
}

// A date inside a quiet interval moves to the interval's end. 22:00 with 8 hours runs to 06:00 the
// next day, so 03:00 on the 17th lies in the interval begun on the 16th and moves to 06:00 the
// same day, while 23:30 on the 17th moves to 06:00 on the 18th.
TEST_F(LocalNotificationTest, ActiveMovesDatesOutOfQuietIntervalsWrappingPastMidnight) {
    struct Case {
        const char* start;
        int hours;
        double due;
        double expected;
    };
    const Case cases[] = {
        {"00:00:00", 8, at(17, 3, 0, 0), at(17, 8, 0, 0)},
        {"22:00:00", 8, at(17, 3, 0, 0), at(17, 6, 0, 0)},
        {"22:00:00", 8, at(17, 23, 30, 0), at(18, 6, 0, 0)},
        {"22:00:00", 8, at(17, 12, 0, 0), at(17, 12, 0, 0)}, // outside: kept
        {"22:00:00", 8, at(17, 6, 0, 0), at(17, 6, 0, 0)},   // the end itself: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " due " + std::to_string(c.due));
        TamPushNotificationCenter_iOS::destroyInstance();
        platform = TamPushNotificationCenter_iOS::getInstance();
        // active() adds to the host's list, so without this fireDates() would return the earlier
        // cases' dates as well.
        host::LocalNotificationCenter::shared().reset();
        platform->setInvalidNotificationTimeInterval(c.start, c.hours);
        platform->addLocalNotificationAtTime(c.due, "body");
        platform->active();
        EXPECT_EQ(fireDates(), std::vector<double>{c.expected});
    }

    // Overlapping intervals hand the date on to the later end.
    TamPushNotificationCenter_iOS::destroyInstance();
    platform = TamPushNotificationCenter_iOS::getInstance();
    host::LocalNotificationCenter::shared().reset();
    platform->setInvalidNotificationTimeInterval("22:00:00", 8);
    platform->setInvalidNotificationTimeInterval("05:00:00", 3);
    // 01:00 moves to 06:00, the end of the first interval. That lies in the second one, 05:00 to
    // 08:00, so the date has to move on to 08:00.
    platform->addLocalNotificationAtTime(at(17, 1, 0, 0), "body");
    platform->active();
    EXPECT_EQ(fireDates(), std::vector<double>{at(17, 8, 0, 0)});
}

TEST_F(LocalNotificationTest, ActiveNumbersBadgesInFireOrderAndBecomingActiveCancels) {
    // The sound name applies to notifications added after it: "third" takes ding, and the null
    // name brings back the default for those that follow.
    platform->setNotificationSoundName("ding");
    platform->addLocalNotificationSinceTime(300, "third");
    platform->setNotificationSoundName(nullptr);
    platform->addLocalNotificationSinceTime(100, "first");
    platform->addLocalNotificationSinceTime(200, "second");
    platform->active();
    EXPECT_TRUE(platform->collected().empty());

    std::vector<host::LocalNotification> scheduled = host::LocalNotificationCenter::shared().scheduled();
    ASSERT_EQ(scheduled.size(), 3u);
    const double now = host::DateSource::now();
    const char* bodies[] = {"first", "second", "third"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scheduled[i].alertBody, bodies[i]);
        EXPECT_EQ(scheduled[i].badgeNumber, i + 1);
        // The clock stands still, so now is the value the add calls used and the sums match
        // exactly.
        EXPECT_EQ(scheduled[i].fireDate, now + 100 * (i + 1));
        EXPECT_EQ(scheduled[i].timeZone, "Europe/Berlin");
    }
    EXPECT_EQ(scheduled[0].soundName, host::LocalNotificationCenter::kDefaultSound);
    EXPECT_EQ(scheduled[2].soundName, "ding.caf");

    // Nothing collected: active schedules nothing more.
    platform->active();
    EXPECT_EQ(host::LocalNotificationCenter::shared().scheduled().size(), 3u);

    // Sets a badge other than zero so that the clearing below can be seen.
    host::LocalNotificationCenter::shared().setBadgeNumber(3);
    platform->addLocalNotificationSinceTime(50, "waiting");
    // Cancels what the host has scheduled and clears the badge, but leaves "waiting" in
    // collected(), since it was not handed over yet.
    platform->removeAllNotification();
    EXPECT_TRUE(host::LocalNotificationCenter::shared().scheduled().empty());
    EXPECT_EQ(host::LocalNotificationCenter::shared().cancelledCount(), 3);
    EXPECT_EQ(host::LocalNotificationCenter::shared().badgeNumber(), 0);
    ASSERT_EQ(platform->collected().size(), 1u);
    EXPECT_EQ(platform->collected()[0].alertBody, "waiting");
}

TEST_F(LocalNotificationTest, ScriptsScheduleWhenResigningAndBecomingActiveCancels) {
    // The second registration replaces the first, so "replaced" must not turn up in the calls.
    run("local center = TamPushNotificationCenter:getInstance()\n"
        "center:registerNotificationHandle(function() calls[#calls + 1] = 'replaced' end)\n"
        "center:registerNotificationHandle(function(event)\n"
        "  calls[#calls + 1] = 'flag ' .. tostring(event.flag)\n"
        "  center:setNotificationSoundName('ding')\n"
        "  center:setInvalidNotificationTimeInterval('22:00:00', 8)\n"
        "  center:addLocalNotificationAtNextTime('03:00:00', 'dawn', '3')\n"
        "  center:addLocalNotificationSinceTime(60, 'soon')\n"
        "  center:active()\n"
        "end)");
    gx::EventDispatcher* dispatcher = gx::Director::getInstance()->getEventDispatcher();
    dispatcher->dispatchCustomEvent("US_APP_WILL_RESIGN_ACTIVE");
    EXPECT_EQ(calls(), "flag true");
    std::vector<host::LocalNotification> scheduled = host::LocalNotificationCenter::shared().scheduled();
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0].alertBody, "soon");
    EXPECT_EQ(scheduled[1].alertBody, "dawn");
    // Weekday 3 is Thursday the 17th, and 03:00 falls in the quiet interval, so it moves to 06:00.
    // "soon" fires at 10:01 on the 16th, which leaves "dawn" second, with badge 2.
    EXPECT_EQ(scheduled[1].fireDate, at(17, 6, 0, 0));
    EXPECT_EQ(scheduled[1].badgeNumber, 2);
    EXPECT_EQ(scheduled[1].soundName, "ding.caf");

    // The Lua function asks for no cancelling, so the emptied list and the zero badge come from
    // the centre's own reaction to the event.
    dispatcher->dispatchCustomEvent("US_APP_DID_BECOME_ACTIVE");
    EXPECT_TRUE(host::LocalNotificationCenter::shared().scheduled().empty());
    EXPECT_EQ(host::LocalNotificationCenter::shared().badgeNumber(), 0);
}

} // namespace
} // namespace gametest
