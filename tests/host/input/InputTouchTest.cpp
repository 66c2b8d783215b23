/*
 * Checks the two ways touches come in: injected reports holding several points, and a mouse that
 * acts as a single finger. A recording sink keeps the reports in order, so a test makes its calls
 * first and compares phases and points afterwards. Calls that must stay silent are mixed in
 * between, and the exact number of reports shows that they did.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/input/TouchInput.h"

using host::TouchPhase;
using host::TouchPoint;

namespace {

struct Report {
    TouchPhase phase;
    std::vector<TouchPoint> points;
};

class RecordingSink : public host::TouchSink {
public:
    void handleTouches(TouchPhase phase, const TouchPoint* points, std::size_t count) override {
        // Copies the points, so the record does not depend on how long the caller's array lives.
        reports.push_back(Report{phase, std::vector<TouchPoint>(points, points + count)});
    }
    std::vector<Report> reports;
};

// Derives id and position from the index, so a point can be recognised in a report: index 11 gives
// id 1011 at (110, 55). Ranges that follow on, such as (0, 12) and (12, 5), share no id.
std::vector<TouchPoint> fingers(int first, int count) {
    std::vector<TouchPoint> points;
    for (int i = first; i < first + count; ++i) {
        TouchPoint p;
        p.id = 1000 + i;
        p.x = 10.0f * i;
        p.y = 5.0f * i;
        points.push_back(p);
    }
    return points;
}

} // namespace

TEST(InputTouch, InjectedReportsReachTheSinkWholeEvenPastPhoneLimits) {
    host::TouchInput input;
    input.inject(TouchPhase::Began, fingers(0, 3)); // no sink yet: dropped
    RecordingSink sink;
    input.setSink(&sink);
    input.inject(TouchPhase::Began, fingers(0, 12)); // more than 10 in one callback
    input.inject(TouchPhase::Began, fingers(12, 5)); // 17 alive
    // Takes fingers 3 and 4 out of the 17, and gives force values to the first of them.
    std::vector<TouchPoint> moved = fingers(3, 2);
    moved[0].force = 0.5f;
    moved[0].maxForce = 6.0f;
    input.inject(TouchPhase::Moved, moved);
    input.inject(TouchPhase::Ended, fingers(0, 17));
    input.inject(TouchPhase::Cancelled, std::vector<TouchPoint>{}); // empty: nothing
    // No touch with id 77 ever began, yet its cancel is still passed on.
    input.inject(TouchPhase::Cancelled, 77, 1.5f, 2.5f);

    // Seven injections give five reports: the one made before the sink was set and the empty one
    // leave no trace.
    ASSERT_EQ(sink.reports.size(), 5u);
    EXPECT_EQ(sink.reports[0].phase, TouchPhase::Began);
    ASSERT_EQ(sink.reports[0].points.size(), 12u);
    EXPECT_EQ(sink.reports[0].points[11].id, 1011);
    EXPECT_FLOAT_EQ(sink.reports[0].points[11].x, 110.0f);
    EXPECT_FLOAT_EQ(sink.reports[0].points[11].y, 55.0f);
    EXPECT_EQ(sink.reports[1].points.size(), 5u);
    EXPECT_EQ(sink.reports[2].phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(sink.reports[2].points[0].force, 0.5f);
    EXPECT_FLOAT_EQ(sink.reports[2].points[0].maxForce, 6.0f);
    EXPECT_EQ(sink.reports[3].phase, TouchPhase::Ended);
    EXPECT_EQ(sink.reports[3].points.size(), 17u);
    EXPECT_EQ(sink.reports[4].phase, TouchPhase::Cancelled);
    EXPECT_EQ(sink.reports[4].points[0].id, 77);
}

TEST(InputTouch, MouseIsOneFingerWhileTheButtonIsDown) {
    host::TouchInput input;
    RecordingSink sink;
    input.setSink(&sink);
    input.mouseMoved(1, 1);         // hovering: nothing
    input.mouseButton(false, 1, 1); // release without press: nothing
    input.mouseButton(true, 100, 50);
    input.mouseButton(true, 100, 50); // repeated press: nothing
    input.mouseMoved(100, 50);        // no change: nothing
    input.mouseMoved(120, 60);
    input.mouseButton(false, 130, 70);
    input.mouseMoved(140, 80);
    input.mouseButton(true, 5, 6);
    input.cancelMouse(); // focus lost with the button down
    // The first cancel already ended the press, so this one must report nothing.
    input.cancelMouse();

    // The phases belong to the press at (100, 50), the move to (120, 60), the release at (130,
    // 70), the press at (5, 6) and its cancel.
    const TouchPhase phases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Began,
                                 TouchPhase::Cancelled};
    // Stops the test on a mismatch, since the loop uses the report index to read from phases.
    ASSERT_EQ(sink.reports.size(), std::size(phases));
    for (std::size_t i = 0; i < sink.reports.size(); ++i) {
        EXPECT_EQ(sink.reports[i].phase, phases[i]) << i;
        ASSERT_EQ(sink.reports[i].points.size(), 1u);
        EXPECT_EQ(sink.reports[i].points[0].id, host::TouchInput::kMouseTouchId);
    }
    EXPECT_FLOAT_EQ(sink.reports[1].points[0].x, 120.0f);
    EXPECT_FLOAT_EQ(sink.reports[2].points[0].y, 70.0f);
    // cancelMouse() takes no position, so the report carries the last known one, that of the
    // press.
    EXPECT_FLOAT_EQ(sink.reports[4].points[0].x, 5.0f);
    EXPECT_FALSE(input.isMouseDown());
}
